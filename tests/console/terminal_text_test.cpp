// Text escaped for a terminal.
#include "console/terminal_text.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <string_view>

#include "support/test_names.h"

namespace pelmorvian {
namespace {

// Checks text escaping for a terminal against one table, where each row pairs raw bytes with the
// text to be shown. Both tests run over every row: the first compares the escaped text, and the
// second derives from the same row whether the raw text counts as printable. A new row therefore
// has to hold for both.
struct Case {
  const char* name;
  std::string_view raw;  // a view, so that a NUL inside is part of it
  const char* shown;
};

// GoogleTest finds this by argument type and uses it when it prints a parameter. The raw bytes are
// quoted because they hold control characters.
void PrintTo(const Case& c, std::ostream* os) { *os << "{" << c.name << ", raw " << testing::quoted(c.raw) << "}"; }

std::string words(const Case& c) { return c.name; }

class TerminalTextTest : public ::testing::TestWithParam<Case> {};

TEST_P(TerminalTextTest, ShowsNoControlAndNoBrokenUtf8) {
  EXPECT_EQ(escapedForTerminal(GetParam().raw), GetParam().shown);
}

// Printable exactly where escaping changes nothing but the backslashes.
TEST_P(TerminalTextTest, IsPrintableWhereOnlyBackslashesAreEscaped) {
  std::string backslashesDoubled;
  // The row "backslash" becomes its shown text by doubling alone, so it must be printable. In
  // "DEL" the byte stays raw here but is shown as hex, so it must not be.
  for (const char c : GetParam().raw) backslashesDoubled.append(c == '\\' ? 2 : 1, c);
  EXPECT_EQ(isPrintable(GetParam().raw), GetParam().shown == backslashesDoubled);
}

using namespace std::string_view_literals;

// A raw text with a NUL inside needs the sv suffix, as a plain literal would end the view at the
// NUL.
const Case kCases[] = {
    {"plain text", "keys.txt: at character 3", "keys.txt: at character 3"},
    {"empty", "", ""},
    {"title sequence", "{\x1b]0;PWNED\x07}", "{\\e]0;PWNED\\a}"},
    {"clear screen", "\x1b[H\x1b[2J", "\\e[H\\e[2J"},
    {"NUL keeps what follows", "a\0b"sv, "a\\0b"},
    {"named controls", "\a\b\t\n\v\f\r", "\\a\\b\\t\\n\\v\\f\\r"},
    {"other C0 in hex", "\x01\x1f", "\\x01\\x1f"},
    {"DEL", "a\x7f", "a\\x7f"},
    {"backslash", "a\\e", "a\\\\e"},
    {"C1 raw", "\x9bK\x80\x9f", "\\x9bK\\x80\\x9f"},
    {"C1 encoded", "\xc2\x80\xc2\x9b\xc2\x9f", "\\xc2\\x80\\xc2\\x9b\\xc2\\x9f"},
    {"first character past C1", "\xc2\xa0", "\xc2\xa0"},
    {"valid multibyte", "θ é € 𝄞", "θ é € 𝄞"},
    {"overlong slash", "\xc0\xaf", "\\xc0\\xaf"},
    {"overlong three bytes", "\xe0\x80\xaf", "\\xe0\\x80\\xaf"},
    {"overlong four bytes", "\xf0\x8f\xbf\xbf", "\\xf0\\x8f\\xbf\\xbf"},
    {"surrogate", "\xed\xa0\x80", "\\xed\\xa0\\x80"},
    {"past U 10FFFF", "\xf4\x90\x80\x80", "\\xf4\\x90\\x80\\x80"},
    {"truncated at the end", "x\xe2\x82", "x\\xe2\\x82"},
    {"truncated before text", "\xe2\x82x\xce", "\\xe2\\x82x\\xce"},
    {"truncated before a whole one", "\xe2\xe2\x82\xac", "\\xe2€"},
    {"lone continuation", "\x80z\xbf", "\\x80z\\xbf"},
    {"bytes never in UTF-8", "\xfe\xff\xf8", "\\xfe\\xff\\xf8"},
};

INSTANTIATE_TEST_SUITE_P(Table, TerminalTextTest, ::testing::ValuesIn(kCases), testing::namedBy(kCases, words));

}  // namespace
}  // namespace pelmorvian
