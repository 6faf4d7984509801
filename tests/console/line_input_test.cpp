// Line input and sound: the item parser, the prompted line on the screen, and the speaker's limits.
#include "console/line_input.h"

#include <gtest/gtest.h>

#include <ostream>

#include "backends/common/key_script.h"
#include "backends/headless/headless_platform.h"
#include "backends/output/screen_text.h"
#include "console/console.h"
#include "console/program_end.h"
#include "console/speaker.h"
#include "support/test_names.h"

namespace pelmorvian {
namespace {

using T = InputTarget;
// ParseCase keeps only a span over these arrays, so they must outlive the table; at namespace
// scope they last for the whole run.
constexpr T kText[] = {T::kText};
constexpr T kReal[] = {T::kReal};
constexpr T kTwo[] = {T::kReal, T::kReal};

struct ParseCase {
  const char* line;
  std::span<const T> targets;
  std::vector<InputValue> expected;  // empty: "Redo from start"
};

// Used in failure messages only. Texts are put in quotes so that an empty text or one with blanks
// can be told from a number.
std::string show(const std::vector<InputValue>& v) {
  std::string out;
  for (const auto& x : v) {
    out +=
        std::holds_alternative<float>(x) ? std::to_string(std::get<float>(x)) : "\"" + std::get<std::string>(x) + "\"";
    out += ";";
  }
  return out;
}

// What the line is read as: "real", "text" or "two reals".
std::string targetWords(std::span<const T> targets) {
  // The size is tested first because kTwo also begins with a real and would otherwise be called
  // "real".
  if (targets.size() == 2) return "two reals";
  return targets[0] == T::kReal ? "real" : "text";
}

// GoogleTest finds this by argument-dependent lookup, so it must stay in the same namespace as
// ParseCase.
void PrintTo(const ParseCase& c, std::ostream* os) {
  *os << "{line " << testing::quoted(c.line) << " as " << targetWords(c.targets) << ": ";
  if (c.expected.empty()) *os << "Redo from start";
  for (std::size_t i = 0; i < c.expected.size(); ++i) {
    const InputValue& x = c.expected[i];
    *os << (i > 0 ? ", " : "")
        << (std::holds_alternative<float>(x) ? testing::numberText(std::get<float>(x))
                                             : testing::quoted(std::get<std::string>(x)));
  }
  *os << "}";
}

// The targets are part of the name because one line can appear with several of them: the empty
// line is read as a real, as a text and as two reals.
std::string words(const ParseCase& c) {
  return (*c.line != '\0' ? testing::lineWords(c.line) : "empty") + " as " + targetWords(c.targets);
}

class ParseInputLineTest : public ::testing::TestWithParam<ParseCase> {};

TEST_P(ParseInputLineTest, SplitsAndReads) {
  const ParseCase& c = GetParam();
  const auto got = parseInputLine(c.line, c.targets);
  if (c.expected.empty()) {
    // The streamed part is evaluated only when the check fails, which is when got holds a value,
    // so *got is not read for a refused line.
    EXPECT_FALSE(got.has_value()) << "line [" << c.line << "] gave " << show(*got);
  } else {
    // ASSERT ends the test here on a refusal, since the next line dereferences got.
    ASSERT_TRUE(got.has_value()) << "line [" << c.line << "] was refused";
    EXPECT_EQ(*got, c.expected) << "line [" << c.line << "] gave " << show(*got);
  }
}

// Refusal is an empty vector, while an accepted empty text is a vector holding one empty string,
// as text("") builds it. The two must not be confused. The table copies kRedo, so kRedo has to be
// defined above it.
const std::vector<InputValue> kRedo{};
std::vector<InputValue> reals(std::initializer_list<float> v) { return {v.begin(), v.end()}; }
std::vector<InputValue> text(const char* s) { return {std::string(s)}; }

// The number of items must match the targets: "" is one item and fails for two reals, while "," is
// two empty items and gives 0 and 0. Numbers too large for a float are refused, as 3.5e38 is, but
// one too small, such as 1e-50, becomes 0.
const ParseCase kParseCases[] = {
    // Empty lines and items.
    ParseCase{"", kReal, reals({0})}, ParseCase{"", kText, text("")}, ParseCase{"", kTwo, kRedo},
    ParseCase{"   ", kReal, reals({0})}, ParseCase{"1,", kTwo, reals({1, 0})}, ParseCase{",", kTwo, reals({0, 0})},
    // Not a number, or the wrong count.
    ParseCase{"abc", kReal, kRedo}, ParseCase{"12x", kReal, kRedo}, ParseCase{"1", kTwo, kRedo},
    ParseCase{"1,2,3", kTwo, kRedo}, ParseCase{"1 2", kReal, kRedo}, ParseCase{".", kReal, kRedo},
    ParseCase{"-", kReal, kRedo}, ParseCase{"1e", kReal, kRedo}, ParseCase{"1e+", kReal, kRedo},
    ParseCase{"e5", kReal, kRedo}, ParseCase{"0x10", kReal, kRedo}, ParseCase{"inf", kReal, kRedo},
    ParseCase{"nan", kReal, kRedo}, ParseCase{"\"5\"", kReal, kRedo}, ParseCase{"1,2", kReal, kRedo},
    // Numbers: sign, point, exponent, blanks around.
    ParseCase{"  -45 , 1.5 ", kTwo, reals({-45, 1.5f})}, ParseCase{"+.5", kReal, reals({0.5f})},
    ParseCase{"-2.", kReal, reals({-2})}, ParseCase{"1e3", kReal, reals({1000})},
    ParseCase{"1E-2", kReal, reals({0.01f})}, ParseCase{"2.5e+1", kReal, reals({25})},
    ParseCase{"007", kReal, reals({7})}, ParseCase{"0.1", kReal, reals({0.1f})},
    // The range of a single.
    ParseCase{"1e38", kReal, reals({1e38f})}, ParseCase{"3e38", kReal, reals({3e38f})},
    ParseCase{"3.4028235e38", kReal, reals({3.4028235e38f})}, ParseCase{"1e39", kReal, kRedo},
    ParseCase{"-1e39", kReal, kRedo}, ParseCase{"3.5e38", kReal, kRedo}, ParseCase{"1e-30", kReal, reals({1e-30f})},
    ParseCase{"1e-50", kReal, reals({0})}, ParseCase{"99999999999999999999999999999999999999999", kReal, kRedo},
    // Texts: blanks dropped, letters kept, quotes may hold commas.
    ParseCase{"  sin  ", kText, text("sin")}, ParseCase{"S I N", kText, text("S I N")},
    ParseCase{"\"a, b\"", kText, text("a, b")}, ParseCase{"  \" x \"  ", kText, text(" x ")},
    ParseCase{"x,y", kText, kRedo}, ParseCase{"\"ab\"cd", kText, kRedo},
    ParseCase{"\"unclosed, still", kText, text("unclosed, still")}, ParseCase{"a\"b", kText, text("a\"b")}};

INSTANTIATE_TEST_SUITE_P(Table, ParseInputLineTest, ::testing::ValuesIn(kParseCases),
                         testing::namedBy(kParseCases, words));

// A console on scripted keys.
struct Typed {
  // The script must parse, as its result is dereferenced directly. The platform member is declared
  // before the console, so it exists when the console is built on it.
  explicit Typed(std::string_view script) : platform(parseKeyScript(script)->keys), console(platform) {
    console.screen.open();
  }
  // Joins count cells starting at column from, both counted from 1, so blanks on the screen appear
  // as blanks in the result.
  std::string row(int r, int from = 1, int count = 30) const {
    std::string out;
    for (int c = from; c < from + count; ++c) out += readCell(console.screen.framebuffer(), r, c).character;
    return out;
  }
  HeadlessPlatform platform;
  Console console;
};

// Backspace removes the 2 and Left changes nothing, so 1 and 3 remain and read as 13.
TEST(LineInputTest, EchoesTypingAndEndsWithALineEnd) {
  Typed t("12{Backspace}3{Left}{Enter}");
  t.console.screen.locate(5, 10);
  t.console.screen.color(14);
  EXPECT_EQ(t.console.lineInput.inputReal("AMPLITUDE:"), 13);
  EXPECT_EQ(t.row(5, 10, 16), "AMPLITUDE:? 13  ");
  // Column 22 holds the first typed digit: the prompt fills 10 to 19, then come "?" and a blank.
  // Typing takes the color set before the call.
  EXPECT_EQ(readCell(t.console.screen.framebuffer(), 5, 22).attribute, 14);
  EXPECT_EQ(t.console.screen.row(), 6);
  EXPECT_EQ(t.console.screen.column(), 1);
}

TEST(LineInputTest, RedoFromStartOnRow28ScrollsAndAsksAgainAtColumn1) {
  Typed t("abc{Enter}5{Enter}");
  t.console.screen.locate(28, 2);
  EXPECT_EQ(t.console.lineInput.inputReal("AMPLITUDE:"), 5);
  // Three scrolls carry the first prompt from row 28 to row 25. Its leading blank is column 1,
  // since it began at column 2; the second prompt begins at column 1.
  EXPECT_EQ(t.row(25), " AMPLITUDE:? abc              ");
  EXPECT_EQ(t.row(26), std::string(30, ' '));
  EXPECT_EQ(t.row(27), "Redo from start               ");
  EXPECT_EQ(t.row(28), "AMPLITUDE:? 5                 ");
  EXPECT_EQ(t.row(29), std::string(30, ' '));
  EXPECT_EQ(t.console.screen.scrollCount(), 3u);
}

TEST(LineInputTest, TwoRealsNeedTwoItems) {
  Typed t("1{Enter}-45, 1.5{Enter}");
  t.console.screen.locate(10, 1);
  const auto [h, v] = t.console.lineInput.inputTwoReals("HORIZ. & VERT. SHIFT:");
  EXPECT_EQ(h, -45);
  EXPECT_EQ(v, 1.5f);
  // The line end of Enter, then another before the message.
  EXPECT_EQ(t.row(10, 1, 24), "HORIZ. & VERT. SHIFT:? 1");
  EXPECT_EQ(t.row(11, 1, 15), std::string(15, ' '));
  EXPECT_EQ(t.row(12, 1, 15), "Redo from start");
  EXPECT_EQ(t.row(13, 1, 31), "HORIZ. & VERT. SHIFT:? -45, 1.5");
}

// Of 300 letters the last 45 are dropped, and Esc neither ends the input nor clears it.
TEST(LineInputTest, KeepsAtMost255CharactersAndIgnoresEsc) {
  Typed t(std::string(300, 'a') + "{Esc}{Enter}");
  t.console.screen.locate(1, 1);
  EXPECT_EQ(t.console.lineInput.inputText(""), std::string(255, 'a'));
}

// "Q? " takes columns 76 to 78, a and b take 79 and 80, and c and d wrap to row 4. The third
// Backspace must therefore step back to column 80 of row 3, where x replaces b.
TEST(LineInputTest, BackspaceCrossesAWrappedRow) {
  Typed t("abcd{Backspace}{Backspace}{Backspace}x{Enter}");
  t.console.screen.locate(3, 76);
  EXPECT_EQ(t.console.lineInput.inputText("Q"), "ax");
  EXPECT_EQ(t.row(3, 76, 5), "Q? ax");
  EXPECT_EQ(t.row(4, 1, 3), "   ");
}

TEST(LineInputTest, TypedCodePage437CharactersAreKept) {
  Typed t("é½{Enter}");
  t.console.screen.locate(1, 1);
  // The text returned holds code page bytes, one for each character, while row gives the same
  // cells as the characters written in this source.
  EXPECT_EQ(t.console.lineInput.inputText(""), "\x82\xAB");
  EXPECT_EQ(t.row(1, 1, 4), "? é½");
}

// A negative duration, or a frequency of 1 to 36 or below 0, ends the program; 0 is a rest.
struct SoundCase {
  int frequency;
  double ticks;
  bool legal;
};

void PrintTo(const SoundCase& c, std::ostream* os) {
  *os << "{" << c.frequency << " Hz for " << testing::numberText(c.ticks) << " ticks, "
      << (c.legal ? "plays" : "Illegal function call") << "}";
}

std::string words(const SoundCase& c) {
  return testing::numberWords(c.frequency) + " Hz for " + testing::numberWords(c.ticks) + " ticks";
}

class SpeakerTest : public ::testing::TestWithParam<SoundCase> {};

TEST_P(SpeakerTest, EndsTheProgramOnANegativeDurationOrAFrequencyOf1To36OrBelow0) {
  const SoundCase& c = GetParam();
  HeadlessPlatform platform({});
  Speaker speaker(platform);
  if (c.legal) {
    EXPECT_NO_THROW(speaker.sound(c.frequency, c.ticks));
    EXPECT_EQ(platform.tones(), (std::vector<Tone>{{c.frequency, c.ticks}}));
    return;
  }
  // Caught by hand instead of with EXPECT_THROW so that both the exit code and the message can be
  // checked.
  try {
    speaker.sound(c.frequency, c.ticks);
    ADD_FAILURE() << "the program went on";
  } catch (const ProgramEnd& end) {
    EXPECT_EQ(end.exitCode, 1);
    EXPECT_EQ(end.message, "Illegal function call");
  }
  // The refusal must come before the platform is asked to play, so no tone may have been recorded.
  EXPECT_TRUE(platform.tones().empty());
}

// The pairs 36 and 37, and 0 and -0.001, sit on either side of the limits, so a shifted bound or a
// rounded duration would fail.
const SoundCase kSoundCases[] = {
    // Frequencies: 0 is a rest, 37 and up are heard; 1 to 36 and negatives are refused.
    {0, 1, true},
    {37, 1, true},
    {38, 1, true},
    {800, 1, true},
    {32767, 1, true},
    {1, 1, false},
    {2, 1, false},
    {20, 1, false},
    {35, 1, false},
    {36, 1, false},
    {-1, 1, false},
    {-37, 1, false},
    {-800, 1, false},
    // Durations: 0 stops the tone, fractions play; anything below 0 is refused, whatever the frequency.
    {800, 0, true},
    {0, 0, true},
    {800, 0.5, true},
    {800, 1e6, true},
    {800, -1, false},
    {800, -0.001, false},
    {0, -1, false},
    {37, -4, false},
};

INSTANTIATE_TEST_SUITE_P(Table, SpeakerTest, ::testing::ValuesIn(kSoundCases), testing::namedBy(kSoundCases, words));

}  // namespace
}  // namespace pelmorvian
