// Line reading with echo and Backspace, and the item parser behind "Redo from start".
#include "console/line_input.h"

#include <charconv>
#include <cmath>
#include <cstdlib>

namespace pelmorvian {
namespace {

struct Item {
  std::string text;
  bool quoted = false;
  bool trailing = false;  // something other than blanks followed the closing quote
};

bool isBlank(char c) { return c == ' '; }

std::vector<Item> splitItems(std::string_view line) {
  std::vector<Item> items;
  std::size_t i = 0;
  for (;;) {
    Item item;
    while (i < line.size() && isBlank(line[i])) ++i;
    if (i < line.size() && line[i] == '"') {
      item.quoted = true;
      ++i;
      while (i < line.size() && line[i] != '"') item.text += line[i++];
      if (i < line.size()) ++i;  // closing quote; a missing one runs to the end of the line
      while (i < line.size() && line[i] != ',') {
        if (!isBlank(line[i])) item.trailing = true;
        ++i;
      }
    } else {
      while (i < line.size() && line[i] != ',') item.text += line[i++];
      while (!item.text.empty() && isBlank(item.text.back())) item.text.pop_back();
    }
    items.push_back(std::move(item));
    if (i >= line.size()) break;
    ++i;  // the comma: another item follows, empty if nothing does
  }
  return items;
}

bool isDigit(char c) { return c >= '0' && c <= '9'; }

// Whole text a decimal number: sign, digits, point, exponent.
bool isNumber(std::string_view s) {
  std::size_t i = 0;
  if (i < s.size() && (s[i] == '+' || s[i] == '-')) ++i;
  std::size_t digits = 0;
  while (i < s.size() && isDigit(s[i])) ++i, ++digits;
  if (i < s.size() && s[i] == '.') {
    ++i;
    while (i < s.size() && isDigit(s[i])) ++i, ++digits;
  }
  if (digits == 0) return false;
  if (i < s.size() && (s[i] == 'e' || s[i] == 'E')) {
    ++i;
    if (i < s.size() && (s[i] == '+' || s[i] == '-')) ++i;
    std::size_t expDigits = 0;
    while (i < s.size() && isDigit(s[i])) ++i, ++expDigits;
    if (expDigits == 0) return false;
  }
  return i == s.size();
}

#if defined(__cpp_lib_to_chars)
// Whether a number, as isNumber accepts it, is below 1 in magnitude: the power of ten of its
// first non-zero digit, plus its exponent, is negative. Tells an underflow from an overflow.
bool isBelowOne(std::string_view s) {
  std::size_t i = (s[0] == '+' || s[0] == '-') ? 1 : 0;
  long long power = 0;
  bool nonZero = false;
  for (; i < s.size() && isDigit(s[i]); ++i) {
    if (nonZero) ++power;
    nonZero = nonZero || s[i] != '0';
  }
  if (i < s.size() && s[i] == '.') {
    for (++i; i < s.size() && isDigit(s[i]) && !nonZero; ++i) {
      --power;
      nonZero = s[i] != '0';
    }
    while (i < s.size() && isDigit(s[i])) ++i;
  }
  long long exponent = 0;
  if (i < s.size()) {  // the exponent, saturated far beyond any single
    const bool negative = s[i + 1] == '-';
    for (i += (s[i + 1] == '-' || s[i + 1] == '+') ? 2 : 1; i < s.size(); ++i) {
      exponent = std::min(exponent * 10 + (s[i] - '0'), 1'000'000'000LL);
    }
    if (negative) exponent = -exponent;
  }
  return power + exponent < 0;
}

#endif

// Correctly rounded to single whatever the C locale says; beyond its range is refused like a
// bad number, below it is 0.
std::optional<float> toSingle(const std::string& s) {
#if defined(__cpp_lib_to_chars)
  const char* first = s.data() + (s[0] == '+' ? 1 : 0);  // from_chars takes no plus sign
  float v = 0;
  const auto [end, error] = std::from_chars(first, s.data() + s.size(), v);
  if (error == std::errc::result_out_of_range) {
    if (!isBelowOne(s)) return std::nullopt;
    return s[0] == '-' ? -0.0f : 0.0f;
  }
  if (error != std::errc{} || end != s.data() + s.size()) return std::nullopt;
  return v;
#else
  // Without from_chars for reals (the web build's library) nothing ever changes the C locale.
  const float v = std::strtof(s.c_str(), nullptr);
  if (std::isinf(v)) return std::nullopt;
  return v;
#endif
}

std::optional<float> parseReal(const Item& item) {
  if (item.quoted) return std::nullopt;
  if (item.text.empty()) return 0.0f;
  if (!isNumber(item.text)) return std::nullopt;
  return toSingle(item.text);
}

}  // namespace

bool isDecimalNumber(std::string_view text) { return isNumber(text); }

std::optional<std::vector<InputValue>> parseInputLine(std::string_view line, std::span<const InputTarget> targets) {
  const std::vector<Item> items = splitItems(line);
  if (items.size() != targets.size()) return std::nullopt;
  std::vector<InputValue> values;
  for (std::size_t k = 0; k < items.size(); ++k) {
    if (targets[k] == InputTarget::kText) {
      if (items[k].trailing) return std::nullopt;
      values.emplace_back(items[k].text);
    } else {
      const auto v = parseReal(items[k]);
      if (!v) return std::nullopt;
      values.emplace_back(*v);
    }
  }
  return values;
}

std::string LineInput::readLine() {
  std::string line;
  for (;;) {
    const Key k = keyboard_.wait();
    if (!k.isChar()) {  // extended keys do not edit the line
      keyboard_.ignore(k);
      continue;
    }
    const char c = k.asChar();
    if (c == kEnterChar) {
      screen_.lineEnd();
      return line;
    }
    if (c == kBackspaceChar) {
      if (line.empty()) {
        keyboard_.ignore(k);
        continue;
      }
      line.pop_back();
      const Cell e = cells_.back();  // the last character's echo: the line is not empty
      cells_.pop_back();
      // Rows scrolled since the character was typed may have moved it up, or away.
      if (const auto cell = screen_.cellNow(e.row, e.column, e.scrolls)) {
        screen_.setCursor(cell->first, cell->second);
        screen_.putChar(' ');
        screen_.setCursor(cell->first, cell->second);
      }
      continue;
    }
    if (c == kEscChar || line.size() >= kMaxLineLength) {
      keyboard_.ignore(k);
      continue;
    }
    keep(screen_.putChar(static_cast<std::uint8_t>(c)));
    line += c;
  }
}

void LineInput::show(std::string_view text) {
  const auto rest = static_cast<std::size_t>(kTextColumns + 1 - screen_.column());
  if (screen_.column() > 1 && text.size() > rest) screen_.lineEnd();
  for (const char c : text) keep(screen_.putChar(static_cast<std::uint8_t>(c)));
}

std::vector<InputValue> LineInput::input(std::string_view prompt, std::span<const InputTarget> targets) {
  cells_.clear();
  RunObserver* const observer = keyboard_.observer();
  for (;;) {
    show(prompt);
    show("? ");
    if (observer) observer->asked(prompt);
    const std::string line = readLine();
    if (observer) observer->answered(line);
    if (auto values = parseInputLine(line, targets)) return std::move(*values);
    if (observer) observer->refused(true);
    screen_.lineEnd();
    show("Redo from start");
    screen_.lineEnd();
  }
}

void LineInput::blankLastInput() {
  for (const Cell& c : cells_) {
    if (const auto cell = screen_.cellNow(c.row, c.column, c.scrolls)) {
      screen_.setCursor(cell->first, cell->second);
      screen_.putChar(' ');
    }
  }
  cells_.clear();
}

void LineInput::refuseLast() {
  if (RunObserver* const observer = keyboard_.observer()) observer->refused(false);
  blankLastInput();
}

std::string LineInput::inputText(std::string_view prompt) {
  static constexpr InputTarget kTargets[] = {InputTarget::kText};
  return std::get<std::string>(input(prompt, kTargets)[0]);
}

float LineInput::inputReal(std::string_view prompt) {
  static constexpr InputTarget kTargets[] = {InputTarget::kReal};
  return std::get<float>(input(prompt, kTargets)[0]);
}

std::pair<float, float> LineInput::inputTwoReals(std::string_view prompt) {
  static constexpr InputTarget kTargets[] = {InputTarget::kReal, InputTarget::kReal};
  const auto v = input(prompt, kTargets);
  return {std::get<float>(v[0]), std::get<float>(v[1])};
}

}  // namespace pelmorvian
