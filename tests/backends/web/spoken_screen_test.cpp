// The page's words for a screen reader come from the screen: the message area's new lines and
// the side panel's values.
#include "backends/web/spoken_screen.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/session.h"

namespace pelmorvian {
namespace {

using testing::Session;
using Lines = std::vector<std::string>;

constexpr const char* kLinkedPair =
    "{F1}sin{Enter}1.5{Enter}360{Enter}90,1{Enter}4{Enter}{F1}y{Enter}cos{Enter}-2{Enter}240{Enter}-30,0.5{Enter}"
    "{F3}{Right}{Enter}{F2}{Right}{Enter}";

TEST(SidePanelDescriptionTest, BeforeAnyFunctionOnlyTheOptions) {
  Session s("");
  s.run();
  EXPECT_EQ(describeSidePanel(s.fb()), "Density: 1, Connect: OFF, Summation: OFF, Link: OFF.");
}

TEST(SidePanelDescriptionTest, EachFunctionWithItsValuesThenTheOptions) {
  Session s(kLinkedPair);
  s.run();
  EXPECT_EQ(describeSidePanel(s.fb()),
            "Function: SIN, Amp.: 1.5, Period: 360, H. shift: 90, V. shift: 1. "
            "Function: COS, Amp.: -2, Period: 240, H. shift: -30, V. shift: .5. "
            "Density: 1.5, Connect: ON, Summation: OFF, Link: ON.");
}

TEST(SidePanelDescriptionTest, ClearAllLeavesNoFunction) {
  Session s(std::string(kLinkedPair) + "{F6}");
  s.run();
  EXPECT_EQ(describeSidePanel(s.fb()), "Density: 1, Connect: OFF, Summation: OFF, Link: OFF.");
}

// The page keeps one set of rows for all its descriptions: what changed is read again.
TEST(SidePanelDescriptionTest, KeptRowsFollowTheScreen) {
  RowTexts rows;
  Session before("");
  before.run();
  Session after(kLinkedPair);
  after.run();
  for (const Framebuffer* fb : {&before.fb(), &after.fb(), &before.fb()}) {
    EXPECT_EQ(describeSidePanel(*fb, rows), describeSidePanel(*fb));
  }
}

// As the page's program asks: when the program waits (unless the key before only typed a
// character), and when Enter takes an answer.
Framebuffer screenBefore(const std::string& script, std::size_t key) {
  Session s(script);
  const auto shot = s.captureBefore(key);
  s.run();
  return key < testing::keyCount(script) ? *shot : s.fb();
}

TEST(MessageAreaNewsTest, QuestionsAsAskedAndAnswersWhenTaken) {
  const std::string script = "{F1}sin{Enter}0{Enter}2{Enter}";
  MessageAreaNews news;
  EXPECT_EQ(news.asked(screenBefore(script, 0)),
            (Lines{"[F1] SET UP A FUNCTION [F2] CHANGE DENSITY", "[F3] TOGGLE CONNECTION [F4] TOGGLE SUMMATION",
                   "[F5] CLEAR GRAPH [F6} CLEAR ALL", "[F7] EDIT FUNCTION [F8} QUIT"}));
  // After F1, waiting for the first letter: the dialog's title and question.
  EXPECT_EQ(news.asked(screenBefore(script, 1)), (Lines{"PRIMARY FUNCTION:", "FUNCTION TYPE:?"}));
  // Enter takes the answer; the next question comes on its line.
  EXPECT_EQ(news.answered(screenBefore(script, 4)), (Lines{"sin"}));
  EXPECT_EQ(news.asked(screenBefore(script, 5)), (Lines{"AMPLITUDE:?"}));
  // A refused 0 is asked again at the same place, the 0 still there: the question is said again.
  EXPECT_EQ(news.answered(screenBefore(script, 6)), (Lines{"0"}));
  EXPECT_EQ(news.asked(screenBefore(script, 7)), (Lines{"AMPLITUDE:?"}));
  // Nothing new: nothing to say.
  EXPECT_EQ(news.asked(screenBefore(script, 7)), Lines{});
}

TEST(MessageAreaNewsTest, AnEnterThatTypedNothingNewAsksNothingAgain) {
  MessageAreaNews news;
  news.asked(screenBefore("{Enter}", 0));
  EXPECT_EQ(news.answered(screenBefore("{Enter}", 0)), Lines{});
  EXPECT_EQ(news.asked(screenBefore("{Enter}", 1)), Lines{});
}

TEST(MessageAreaNewsTest, RedoFromStartIsSaidAndALineThatScrolledUpIsNot) {
  const std::string script = "{F1}sin{Enter}1{Enter}360{Enter}1{Enter}";
  const std::size_t enter = testing::keyCount(script) - 1;
  MessageAreaNews news;
  news.asked(screenBefore(script, enter - 1));
  EXPECT_EQ(news.answered(screenBefore(script, enter)), (Lines{"1"}));
  EXPECT_EQ(news.asked(screenBefore(script, enter + 1)), (Lines{"Redo from start", "HORIZ. & VERT. SHIFT:?"}));
}

}  // namespace
}  // namespace pelmorvian
