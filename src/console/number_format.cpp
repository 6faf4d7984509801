// Number format: 7 significant digits rounded half up from the exact value of the single.
#include "console/number_format.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace pelmorvian {
namespace {

constexpr int kDigits = 7;

// Significant digits (no trailing zeros) and the decimal exponent of the first one.
struct Decimal {
  std::string digits;
  int exponent = 0;
};

Decimal roundedDecimal(float magnitude) {
  // A single's exact decimal expansion has at most 112 significant digits.
  char buf[160];
  std::snprintf(buf, sizeof buf, "%.119Le", static_cast<long double>(magnitude));
  std::string all;
  const char* p = buf;
  for (; *p != 'e'; ++p) {
    if (*p >= '0' && *p <= '9') all += *p;  // whatever decimal point the C locale prints
  }
  int exponent = std::atoi(p + 1);
  std::string digits = all.substr(0, kDigits);
  if (all[kDigits] >= '5') {
    int i = kDigits - 1;
    while (i >= 0 && digits[static_cast<std::size_t>(i)] == '9') {
      digits[static_cast<std::size_t>(i)] = '0';
      --i;
    }
    if (i < 0) {
      digits.insert(digits.begin(), '1');
      digits.pop_back();
      ++exponent;
    } else {
      ++digits[static_cast<std::size_t>(i)];
    }
  }
  while (digits.size() > 1 && digits.back() == '0') digits.pop_back();
  return {digits, exponent};
}

}  // namespace

std::string formatNumber(float value) {
  if (std::isnan(value)) return " NaN ";
  std::string out = std::signbit(value) && value != 0 ? "-" : " ";
  if (std::isinf(value)) return out + "INF ";
  if (value == 0) return " 0 ";
  const Decimal d = roundedDecimal(std::fabs(value));
  const int count = static_cast<int>(d.digits.size());
  const int lastDigitExponent = d.exponent - (count - 1);
  if (d.exponent >= kDigits || lastDigitExponent < -kDigits) {
    out += d.digits[0];
    if (count > 1) {
      out += '.';
      out += d.digits.substr(1);
    }
    char exp[16];
    std::snprintf(exp, sizeof exp, "E%c%02d", d.exponent < 0 ? '-' : '+', std::abs(d.exponent));
    out += exp;
  } else if (d.exponent >= 0) {
    const auto intDigits = static_cast<std::size_t>(d.exponent) + 1;
    if (d.digits.size() <= intDigits) {
      out += d.digits + std::string(intDigits - d.digits.size(), '0');
    } else {
      out.append(d.digits, 0, intDigits).append(1, '.').append(d.digits, intDigits);
    }
  } else {
    out.append(1, '.').append(static_cast<std::size_t>(-d.exponent - 1), '0').append(d.digits);
  }
  out += ' ';
  return out;
}

}  // namespace pelmorvian
