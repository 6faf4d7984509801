// Readable, stable names for the cases of parameterised tests, and readable texts for printing them.
#pragma once

#include <charconv>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>

#include <gtest/gtest.h>

namespace pelmorvian::testing {

inline bool isAsciiAlnum(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'); }

// Any text as a test name: its runs of ASCII letters and digits, joined by single underscores.
inline std::string testName(std::string_view text) {
  std::string out;
  bool gap = false;
  for (const char c : text) {
    if (!isAsciiAlnum(c)) {
      gap = !out.empty();
      continue;
    }
    if (gap) out += '_';
    gap = false;
    out += c;
  }
  return out.empty() ? "empty" : out;
}

// A real as its shortest round-trip digits in its own type, so a float reads as it was written:
// "-2.5", "1e+08", "inf", "nan".
template <class Real>
std::string numberText(Real value) {
  static_assert(std::is_floating_point_v<Real>);
  if (std::isnan(value)) return "nan";
  char digits[64];
  return {digits, std::to_chars(digits, digits + sizeof digits, value).ptr};
}

// A real in words: "minus 2 5" for -2.5, "1 5e minus 7" for 1.5e-07, "3e38", "NaN", "infinity".
template <class Real>
std::string numberWords(Real value) {
  if (std::isnan(value)) return "NaN";
  std::string out = std::signbit(value) ? "minus " : "";
  if (std::isinf(value)) return out + "infinity";
  const std::string digits = numberText(std::fabs(value));
  for (std::size_t i = 0; i < digits.size(); ++i) {
    if (digits[i] == '.') {
      out += ' ';
    } else if (digits[i] == 'e') {
      // "e-07" as "e minus 7", "e+08" as "e8".
      out += digits[i + 1] == '-' ? "e minus " : "e";
      std::size_t j = i + 2;
      while (j + 1 < digits.size() && digits[j] == '0') ++j;
      return out + digits.substr(j);
    } else {
      out += digits[i];
    }
  }
  return out;
}
inline std::string numberWords(int value) { return (value < 0 ? "minus " : "") + std::to_string(std::abs(value)); }

// Decodes the UTF-8 sequence at text[at]; returns its length and sets the code point, or 0 when malformed.
inline std::size_t utf8At(std::string_view text, std::size_t at, char32_t& codePoint) {
  const auto lead = static_cast<unsigned char>(text[at]);
  const std::size_t length = lead < 0x80           ? 1
                             : (lead >> 5) == 0x6  ? 2
                             : (lead >> 4) == 0xE  ? 3
                             : (lead >> 3) == 0x1E ? 4
                                                   : 0;
  if (length == 0 || at + length > text.size()) return 0;
  codePoint = length == 1 ? lead : lead & (0x7F >> length);
  for (std::size_t i = 1; i < length; ++i) {
    const auto next = static_cast<unsigned char>(text[at + i]);
    if ((next >> 6) != 0x2) return 0;
    codePoint = (codePoint << 6) | (next & 0x3F);
  }
  return length;
}

inline std::string hex(unsigned value, int width) {
  char buffer[16];
  std::snprintf(buffer, sizeof buffer, "%0*X", width, value);
  return buffer;
}

// Typed text in words: letters and digits as they are, other characters by name ("space",
// "comma", "U20AC", "byte FF"). With namedKeys, a {Name} of letters, digits and blanks is its name.
inline std::string spelled(std::string_view text, bool namedKeys) {
  std::string out;
  const auto word = [&out](std::string_view w) {
    if (!out.empty()) out += ' ';
    out += w;
  };
  for (std::size_t i = 0; i < text.size();) {
    const char c = text[i];
    if (isAsciiAlnum(c)) {
      std::size_t j = i;
      while (j < text.size() && isAsciiAlnum(text[j])) ++j;
      word(text.substr(i, j - i));
      i = j;
      continue;
    }
    if (namedKeys && c == '{') {
      std::size_t j = i + 1;
      while (j < text.size() && (isAsciiAlnum(text[j]) || text[j] == ' ')) ++j;
      if (j > i + 1 && j < text.size() && text[j] == '}') {
        word(text.substr(i + 1, j - i - 1));
        i = j + 1;
        continue;
      }
    }
    static constexpr std::pair<char, std::string_view> kNames[] = {
        {' ', "space"}, {',', "comma"},       {'.', "point"},       {'-', "minus"}, {'+', "plus"},
        {'"', "quote"}, {'{', "open brace"},  {'}', "close brace"}, {'\n', "LF"},   {'\r', "CR"},
        {'\t', "tab"},  {'\'', "apostrophe"}, {'#', "hash"},        {'/', "slash"},
    };
    bool named = false;
    for (const auto& [ch, name] : kNames) {
      if (c == ch) {
        word(name);
        named = true;
      }
    }
    if (named) {
      ++i;
      continue;
    }
    char32_t codePoint = 0;
    const std::size_t length = utf8At(text, i, codePoint);
    // Appended rather than joined with + (GCC 12 misreports "literal" + std::string as an overlap).
    if (length == 0) {
      word("byte");
      word(hex(static_cast<unsigned char>(c), 2));
      ++i;
    } else {
      word("U");
      out += hex(static_cast<unsigned>(codePoint), 4);
      i += length;
    }
  }
  return out;
}

// A key script in words: "{F8}y{Enter}" is "F8 y Enter".
inline std::string scriptWords(std::string_view script) { return spelled(script, true); }
// A typed line in words: "-45, 1.5" is "minus 45 comma space 1 point 5".
inline std::string lineWords(std::string_view line) { return spelled(line, false); }

// A text in double quotes for a failure message: control characters and bytes that are not
// UTF-8 escaped, everything else as it is.
inline std::string quoted(std::string_view text) {
  std::string out = "\"";
  for (std::size_t i = 0; i < text.size();) {
    const char c = text[i];
    char32_t codePoint = 0;
    const std::size_t length = utf8At(text, i, codePoint);
    if (c == '"' || c == '\\') {
      out += '\\';
      out += c;
    } else if (c == '\n') {
      out += "\\n";
    } else if (c == '\r') {
      out += "\\r";
    } else if (c == '\t') {
      out += "\\t";
    } else if (length == 0 || codePoint < 0x20 || codePoint == 0x7F) {
      out += "\\x";
      out += hex(static_cast<unsigned char>(c), 2);
      i += 1;
      continue;
    } else {
      out.append(text.substr(i, length));
      i += length;
      continue;
    }
    ++i;
  }
  return out + "\"";
}

// The name of case `index` of a table: the test name of its words, with "_2", "_3"... after it
// when earlier cases of the table have the same words. A name depends only on its own case and
// those before it with the same words.
template <class Cases, class Words>
std::string caseName(const Cases& cases, std::size_t index, const Words& words) {
  const std::string name = testName(words(cases[index]));
  std::size_t same = 1;
  for (std::size_t i = 0; i < index; ++i) same += testName(words(cases[i])) == name ? 1 : 0;
  return same == 1 ? name : name + "_" + std::to_string(same);
}

// A name generator for INSTANTIATE_TEST_SUITE_P over ValuesIn(cases), from a function giving a
// case's words.
template <class Case, std::size_t N>
auto namedBy(const Case (&cases)[N], std::type_identity_t<std::string (*)(const Case&)> words) {
  return [&cases, words](const ::testing::TestParamInfo<Case>& info) { return caseName(cases, info.index, words); };
}

}  // namespace pelmorvian::testing
