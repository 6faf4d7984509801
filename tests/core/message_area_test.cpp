// Dialogs keep to the message area: refusals, long answers and shorter values leave no trace outside.
#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "support/session.h"

namespace pelmorvian {
namespace {

using testing::Session;

constexpr const char* kPrimary = "{F1}sin{Enter}1{Enter}360{Enter}0,0{Enter}3{Enter}";

std::size_t keyCount(const std::string& script) { return parseKeyScript(script)->keys.size(); }

bool inMessageArea(int x, int y) { return x < 56 * kCellWidth && y >= 25 * kCellHeight && y < 29 * kCellHeight; }

// How many pixels outside the message area differ, and the first of them.
std::string outsideDifference(const Framebuffer& a, const Framebuffer& b) {
  int count = 0;
  std::string first;
  for (int y = 0; y < kScreenHeight; ++y) {
    for (int x = 0; x < kScreenWidth; ++x) {
      if (inMessageArea(x, y) || a.at(x, y) == b.at(x, y)) continue;
      if (count++ == 0) first = " first at (" + std::to_string(x) + ", " + std::to_string(y) + ")";
    }
  }
  return count == 0 ? "" : std::to_string(count) + " pixels differ" + first;
}

struct RefusalCase {
  const char* name;
  std::string before;   // keys up to the refused line
  std::string refused;  // the refused line with its Enter
  std::string after;    // the rest of the command
};

void PrintTo(const RefusalCase& c, std::ostream* os) { *os << c.name << ": " << c.before << c.refused << c.after; }

class RefusalTest : public ::testing::TestWithParam<RefusalCase> {};

// Each line end of "Redo from start" on row 29 scrolls the message area alone.
TEST_P(RefusalTest, ScrollsOnlyTheMessageAreaAndEndsAsACleanAnswerWould) {
  const RefusalCase& c = GetParam();
  Session s(c.before + c.refused + c.after);
  const auto asked = s.captureBefore(keyCount(c.before));
  const auto redone = s.captureBefore(keyCount(c.before + c.refused));
  s.run();
  EXPECT_EQ(outsideDifference(*asked, *redone), "");
  EXPECT_GT(s.console.screen.scrollCount(), 0u);
  std::string messages;
  for (int row = 26; row <= 29; ++row) messages += Session::text(*redone, row, 1, 56) + "\n";
  EXPECT_NE(messages.find("Redo from start"), std::string::npos) << messages;

  Session clean(c.before + c.after);
  clean.run();
  EXPECT_TRUE(s.fb().pixels == clean.fb().pixels) << outsideDifference(s.fb(), clean.fb());
}

INSTANTIATE_TEST_SUITE_P(
    Answers, RefusalTest,
    ::testing::Values(
        RefusalCase{"OneNumberForTheTwoShifts", "{F1}sin{Enter}1{Enter}360{Enter}", "5{Enter}", "0,0{Enter}3{Enter}"},
        RefusalCase{"EnterAloneForTheTwoShifts", "{F1}sin{Enter}1{Enter}360{Enter}", "{Enter}", "0,0{Enter}3{Enter}"},
        RefusalCase{"TwiceForTheSecondaryShifts", std::string(kPrimary) + "{F1}y{Enter}cos{Enter}2{Enter}180{Enter}",
                    "1{Enter}x,y{Enter}", "10,-1{Enter}"},
        RefusalCase{"LettersForTheColourSet", "{F1}sin{Enter}1{Enter}360{Enter}0,0{Enter}", "abc{Enter}", "3{Enter}"},
        RefusalCase{"AQuotedWordForTheQuitQuestion", "{F8}", "\"a\"b{Enter}", "n{Enter}"}),
    [](const ::testing::TestParamInfo<RefusalCase>& tested) { return std::string(tested.param.name); });

struct LongAnswerCase {
  const char* name;
  std::string script;  // with the marker {long} where an answer is typed at length
  std::string shortAnswer;
  std::string longAnswer;
};

void PrintTo(const LongAnswerCase& c, std::ostream* os) {
  *os << c.name << ": " << c.script << " with " << c.longAnswer;
}

class LongAnswerTest : public ::testing::TestWithParam<LongAnswerCase> {};

std::string withAnswer(std::string script, const std::string& answer) {
  return script.replace(script.find("{long}"), 6, answer);
}

// Whatever a long answer wrote right of column 56 is gone once the command is done: the swatches,
// the marker strip and the title look as after a short answer.
TEST_P(LongAnswerTest, LeavesNothingBesideTheMessageArea) {
  const LongAnswerCase& c = GetParam();
  const std::string script = withAnswer(c.script, c.longAnswer);
  Session s(script);
  // Just before the Enter that ends the long answer, it covers cells right of column 56.
  const std::string typed = script.substr(0, script.find(c.longAnswer) + c.longAnswer.size());
  const auto during = s.captureBefore(keyCount(typed));
  s.run();
  Session clean(withAnswer(c.script, c.shortAnswer));
  clean.run();
  EXPECT_NE(outsideDifference(*during, clean.fb()), "") << "the long answer never left the message area";
  EXPECT_TRUE(s.fb().pixels == clean.fb().pixels) << outsideDifference(s.fb(), clean.fb());
}

INSTANTIATE_TEST_SUITE_P(
    Answers, LongAnswerTest,
    ::testing::Values(
        LongAnswerCase{"PeriodOverTheSwatches", "{F1}sin{Enter}1{Enter}{long}{Enter}0,0{Enter}3{Enter}", "360",
                       std::string(26, '0') + "360"},
        LongAnswerCase{"ShiftsOverTheTitleAndWrapping", std::string(kPrimary) + "{F7}4{Enter}{long}{Enter}", "0,0",
                       "0," + std::string(70, '0')},
        LongAnswerCase{"ReplacedPrimaryOverTheMarker",
                       std::string(kPrimary) + "{F1}n{Enter}cos{Enter}1{Enter}{long}{Enter}0,0{Enter}5{Enter}", "720",
                       std::string(30, '0') + "720"},
        LongAnswerCase{"QuitQuestionAnsweredNo", std::string(kPrimary) + "{F8}{long}{Enter}", "n",
                       std::string(60, 'n')}),
    [](const ::testing::TestParamInfo<LongAnswerCase>& tested) { return std::string(tested.param.name); });

// Backspace finds each typed character where the message area's scrolling has left it: those
// beside the area never moved, those in it moved up. Each leaves a blank where it stood.
TEST(MessageAreaTest, BackspaceAfterAScrollErasesEveryTypedCharacter) {
  const std::string asked = "{F1}sin{Enter}1{Enter}360{Enter}";
  std::string erased;
  for (int i = 0; i < 140; ++i) erased += "{Backspace}";
  // The answer starts on row 28 at column 25, fills row 29 and wraps once more, scrolling.
  const std::string typed = asked + std::string(140, '7');
  Session s(typed + erased + "0,0{Enter}3{Enter}");
  const auto before = s.captureBefore(keyCount(asked));
  const auto full = s.captureBefore(keyCount(typed));
  const auto after = s.captureBefore(keyCount(typed + erased));
  s.run();
  EXPECT_EQ(s.console.screen.scrollCount(), 1u);
  EXPECT_EQ(Session::text(*full, 28, 57, 24), std::string(24, '7'));
  EXPECT_EQ(Session::text(*full, 29, 1, 5), "7777 ");
  EXPECT_EQ(Session::text(*after, 27, 1, 56), " HORIZ. & VERT. SHIFT:? " + std::string(32, ' '));
  EXPECT_EQ(Session::text(*after, 28, 1, 80), std::string(80, ' '));
  EXPECT_EQ(Session::text(*after, 29, 1, 80), std::string(80, ' '));
  // Above the rows typed on, nothing beside the message area moved or changed.
  for (int y = 0; y < 27 * kCellHeight; ++y) {
    for (int x = 56 * kCellWidth; x < kScreenWidth; ++x) ASSERT_EQ(after->at(x, y), before->at(x, y)) << x << ", " << y;
  }
}

struct LegendCase {
  const char* name;
  std::string script;
  int row;
  std::string shown;  // columns 1 to 10
};

void PrintTo(const LegendCase& c, std::ostream* os) { *os << c.name << ": row " << c.row << " after " << c.script; }

class LegendTest : public ::testing::TestWithParam<LegendCase> {};

// A shorter value never shows the tail of a longer one it replaced.
TEST_P(LegendTest, ShowsOnlyTheValueTyped) {
  const LegendCase& c = GetParam();
  Session s(c.script);
  s.run();
  EXPECT_EQ(s.text(c.row, 1, 10), c.shown);
}

INSTANTIATE_TEST_SUITE_P(
    Cells, LegendTest,
    ::testing::Values(LegendCase{"AmplitudeEditedShorter",
                                 "{F1}sin{Enter}123.45{Enter}360{Enter}0,0{Enter}3{Enter}{F7}2{Enter}2{Enter}", 6,
                                 "  2       "},
                      LegendCase{"VShiftEditedShorter",
                                 "{F1}sin{Enter}1{Enter}360{Enter}0,4.01{Enter}3{Enter}{F7}4{Enter}0,-4{Enter}", 15,
                                 " -4       "},
                      LegendCase{"ClearAllAfterALongAmplitude",
                                 "{F1}sin{Enter}-1.234567e12{Enter}360{Enter}0,0{Enter}3{Enter}{F6}", 6, "          "},
                      LegendCase{"ClearAllAfterALongShift",
                                 "{F1}sin{Enter}1{Enter}360{Enter}-123456,0{Enter}3{Enter}{F6}", 12, "          "}),
    [](const ::testing::TestParamInfo<LegendCase>& tested) { return std::string(tested.param.name); });

}  // namespace
}  // namespace pelmorvian
