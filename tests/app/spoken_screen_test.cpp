// The page's words for a screen reader come from the screen: the message area's new lines and
// the side panel's values.
#include "app/spoken_screen.h"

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
  // A refused 0 is blanked and asked again at the same place.
  EXPECT_EQ(news.answered(screenBefore(script, 6)), (Lines{"0"}));
  EXPECT_EQ(news.asked(screenBefore(script, 7)), (Lines{"not accepted, asked again"}));
  // Nothing new: nothing to say.
  EXPECT_EQ(news.asked(screenBefore(script, 7)), Lines{});
  // The next answer, typed where the refused one was, is said alone.
  EXPECT_EQ(news.answered(screenBefore(script, 8)), (Lines{"2"}));
}

constexpr const char* kPrimary = "{F1}sin{Enter}1{Enter}360{Enter}0,0{Enter}3{Enter}";

// Every question that refuses an answer and asks again at its place, a type as a number: the
// refused answer, then that it was not accepted, then the next answer alone.
TEST(MessageAreaNewsTest, ARefusedAnswerIsNotAcceptedAndAskedAgain) {
  struct Case {
    std::string before;  // up to the question
    const char* refused;
    const char* next;
  };
  const Case cases[] = {
      {"{F1}", "sine", "sin"},
      {"{F1}sin{Enter}", "0", "-2"},
      {"{F1}sin{Enter}1{Enter}", "-500", "36"},
      {"{F1}sin{Enter}1{Enter}360{Enter}0,0{Enter}", "7", "3"},
      {std::string(kPrimary) + "{F7}", "12", "2"},
      {std::string(kPrimary) + "{F7}1{Enter}", "sine", "tan"},
      {std::string(kPrimary) + "{F7}3{Enter}", "-500", "36"},
      {std::string(kPrimary) + "{F7}5{Enter}", "0", "4"},
  };
  for (const Case& c : cases) {
    const std::string refused = c.before + c.refused + "{Enter}";
    const std::string script = refused + c.next + "{Enter}";
    MessageAreaNews news;
    news.asked(screenBefore(script, testing::keyCount(c.before)));
    EXPECT_EQ(news.answered(screenBefore(script, testing::keyCount(refused) - 1)), (Lines{c.refused})) << script;
    EXPECT_EQ(news.asked(screenBefore(script, testing::keyCount(refused))), (Lines{"not accepted, asked again"}))
        << script;
    EXPECT_EQ(news.answered(screenBefore(script, testing::keyCount(script) - 1)), (Lines{c.next})) << script;
  }
}

// The command bar is read at the start and named when it comes back, after a plot or a dialog.
TEST(MessageAreaNewsTest, TheCommandBarIsReadOnceThenNamed) {
  const std::string script = std::string(kPrimary) + "{F2}{Enter}{F8}n{Enter}";
  const std::size_t plotted = testing::keyCount(kPrimary);
  MessageAreaNews news;
  EXPECT_EQ(news.asked(screenBefore(script, 0)),
            (Lines{"[F1] SET UP A FUNCTION [F2] CHANGE DENSITY", "[F3] TOGGLE CONNECTION [F4] TOGGLE SUMMATION",
                   "[F5] CLEAR GRAPH [F6} CLEAR ALL", "[F7] EDIT FUNCTION [F8} QUIT"}));
  EXPECT_EQ(news.asked(screenBefore(script, 1)), (Lines{"PRIMARY FUNCTION:", "FUNCTION TYPE:?"}));
  EXPECT_EQ(news.asked(screenBefore(script, plotted)), (Lines{"command bar"}));
  EXPECT_EQ(news.asked(screenBefore(script, plotted)), Lines{});
  news.asked(screenBefore(script, plotted + 1));  // the density adjuster
  EXPECT_EQ(news.asked(screenBefore(script, plotted + 2)), (Lines{"command bar"}));
  news.asked(screenBefore(script, plotted + 3));  // the quit question
  EXPECT_EQ(news.answered(screenBefore(script, plotted + 4)), (Lines{"n"}));
  EXPECT_EQ(news.asked(screenBefore(script, plotted + 5)), (Lines{"command bar"}));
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

TEST(SpokenLineTest, GlyphsAreWordsAndDrawingIsNotSaid) {
  EXPECT_EQ(spokenLine("     \u25C4\u2500\u2518 WHEN DONE.   \u2588\u2588\u2588\u2588"), "Enter WHEN DONE.");
  EXPECT_EQ(spokenLine("TO EDIT.  \u25C4\u2500\u2518 WHEN DONE.    1   2"), "TO EDIT. Enter WHEN DONE. 1 2");
  EXPECT_EQ(spokenLine("\u2554\u2550\u2550\u2557 \u2591\u2592\u2593 \u2502"), "");
  EXPECT_EQ(spokenLine("HORIZ. & VERT. SHIFT:?"), "HORIZ. & VERT. SHIFT:?");
  EXPECT_EQ(spokenLine("\u00B0 caf\u00E9"), "\u00B0 caf\u00E9");
  // Shapes beyond the blocks are characters of their own.
  EXPECT_EQ(spokenLine("\u2580\u259F \u25A0\u25BA"), "\u25A0\u25BA");
}

// No line said holds a block or a line-drawing character.
bool anyDrawing(const Lines& lines) {
  for (const std::string& l : lines) {
    if (l.find("\xE2\x94") != std::string::npos || l.find("\xE2\x95") != std::string::npos ||
        l.find("\xE2\x96") != std::string::npos)
      return true;
  }
  return false;
}

TEST(MessageAreaNewsTest, TheDensityBarIsSaidAsItsValue) {
  const std::string script = "{F2}{Right}{Right}{Left}{Enter}";
  MessageAreaNews news;
  news.asked(screenBefore(script, 0));
  const Lines opened = news.asked(screenBefore(script, 1));
  EXPECT_EQ(opened, (Lines{"USE LEFT & RIGHT ARROUWS", "TO CHANGE DOT DENSITY, 1", "Enter WHEN DONE. density 1"}));
  EXPECT_EQ(news.asked(screenBefore(script, 2)), (Lines{"density 1.5"}));
  EXPECT_EQ(news.asked(screenBefore(script, 3)), (Lines{"density 2"}));
  EXPECT_EQ(news.asked(screenBefore(script, 4)), (Lines{"density 1.5"}));
}

TEST(MessageAreaNewsTest, TheChooserSaysWhichFunctionIsSelected) {
  const std::string pair =
      "{F1}sin{Enter}1{Enter}360{Enter}0,0{Enter}3{Enter}{F1}y{Enter}cos{Enter}1{Enter}360{Enter}0,0{Enter}";
  const std::string script = pair + "{F7}{Left}{Up}{Right}{Enter}";
  const std::size_t f7 = testing::keyCount(pair);
  MessageAreaNews news;
  news.asked(screenBefore(script, f7));
  const Lines opened = news.asked(screenBefore(script, f7 + 1));
  EXPECT_EQ(opened, (Lines{"USE ARROWS TO CHOOSE FUNCTION", "TO EDIT. Enter WHEN DONE. 1 2", "function 2 selected"}));
  EXPECT_FALSE(anyDrawing(opened));
  EXPECT_EQ(news.asked(screenBefore(script, f7 + 2)), (Lines{"function 1 selected"}));
  EXPECT_EQ(news.asked(screenBefore(script, f7 + 3)), Lines{});  // Up changes nothing
  EXPECT_EQ(news.asked(screenBefore(script, f7 + 4)), (Lines{"function 2 selected"}));
}

// Every line a long session says, from the command bar to the quit question.
TEST(MessageAreaNewsTest, NothingSaidIsDrawing) {
  const std::string script =
      "{F1}sin{Enter}1{Enter}360{Enter}0,0{Enter}3{Enter}{F1}y{Enter}cos{Enter}1{Enter}360{Enter}0,0{Enter}"
      "{F2}{Right}{Enter}{F3}{Right}{Enter}{F4}{Right}{Enter}{F7}{Left}{Enter}5{Enter}2{Enter}{F5}{F6}{F7}{Esc}{F8}n{"
      "Enter}";
  MessageAreaNews news;
  for (std::size_t k = 0; k <= testing::keyCount(script); ++k) {
    const Framebuffer fb = screenBefore(script, k);
    EXPECT_FALSE(anyDrawing(news.asked(fb))) << "before key " << k;
  }
}

}  // namespace
}  // namespace pelmorvian
