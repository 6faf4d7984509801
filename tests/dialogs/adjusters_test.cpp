// F2, F3 and F4: the adjusters' texts, values, bars, clamps and keys.
#include "dialogs/adjusters.h"

#include <gtest/gtest.h>

#include <ostream>

#include "support/session.h"
#include "support/test_names.h"

namespace pelmorvian {
namespace {

using testing::Session;

// An n of zero or less gives an empty string, so a case without arrows adds no keys to its script.
std::string repeat(const std::string& key, int n) {
  std::string out;
  for (int i = 0; i < n; ++i) out += key;
  return out;
}

// A number of arrow presses and the display they must lead to. The density starts at 1 and moves
// by 0.5 a press, so 17 Rights give 1 + 8.5 = 9.5.
struct DensityCase {
  int steps;  // Right when positive, Left when negative
  float density;
  // Eight cells with trailing blanks, so a leftover character of a longer value would fail the
  // comparison.
  const char* shown;  // row 28 from column 38
  // Two blocks per unit of density: 0.5 lights 1, 1.5 lights 3 and 10 lights the full 20.
  int redBlocks;
};

// "Right 17", "Left 5" or "no arrow".
std::string arrows(int steps) {
  if (steps == 0) return "no arrow";
  return (steps > 0 ? "Right " : "Left ") + std::to_string(std::abs(steps));
}

// GoogleTest finds this by argument-dependent lookup and uses it to describe a failing parameter.
void PrintTo(const DensityCase& c, std::ostream* os) {
  *os << "{" << arrows(c.steps) << ": density " << testing::numberText(c.density) << ", shown "
      << testing::quoted(c.shown) << ", " << c.redBlocks << " red blocks}";
}

std::string words(const DensityCase& c) { return arrows(c.steps); }

class DensityAdjusterTest : public ::testing::TestWithParam<DensityCase> {};

TEST_P(DensityAdjusterTest, ShowsTheValueAndABarOf20Blocks) {
  const DensityCase c = GetParam();
  // Zero steps take the {Left} branch, but repeat then adds nothing, leaving just F2 and Enter.
  Session s("{F2}" + repeat(c.steps > 0 ? "{Right}" : "{Left}", std::abs(c.steps)) + "{Enter}");
  // The capture has to be requested before run plays the keys. The last key is Enter, so the shot
  // shows the adjuster still open, after the last arrow.
  const auto shot = s.captureBeforeLastKey();
  s.run();
  EXPECT_EQ(s.state().density, c.density);
  const Framebuffer& f = *shot;
  EXPECT_EQ(Session::text(f, 27, 1, 56), "     USE LEFT & RIGHT ARROUWS" + std::string(27, ' '));
  EXPECT_EQ(Session::text(f, 28, 1, 27), "     TO CHANGE DOT DENSITY,");
  EXPECT_EQ(Session::text(f, 28, 38, 8), c.shown);
  EXPECT_EQ(Session::text(f, 29, 1, 19), "     ◄─┘ WHEN DONE.");
  EXPECT_EQ(Session::text(f, 29, 30, 20), "████████████████████");
  EXPECT_EQ(Session::text(f, 26, 1, 56), std::string(56, ' '));
  EXPECT_EQ(Session::attribute(f, 27, 6), 7);
  EXPECT_EQ(Session::attribute(f, 29, 6), 7);
  EXPECT_EQ(Session::attribute(f, 28, 39), 15);
  // At density 1.5, columns 30 to 32 must have attribute 12 and columns 33 to 49 attribute 8. The
  // streamed i tells which block failed.
  for (int i = 0; i < 20; ++i) EXPECT_EQ(Session::attribute(f, 29, 30 + i), i < c.redBlocks ? 12 : 8) << i;
  // The side panel shows the new density on the next turn, printed over the old one.
  EXPECT_EQ(s.text(18, 1, 6), "  " + std::string(c.shown + 1).substr(0, 4));
}

// Pairs with equal results test the clamps. One Left already reaches 0.5 and five stay there; 18
// Rights reach 10 exactly and 25 stay there.
const DensityCase kDensityCases[] = {DensityCase{-1, 0.5f, " .5     ", 1},  DensityCase{-5, 0.5f, " .5     ", 1},
                                     DensityCase{0, 1, " 1      ", 2},      DensityCase{1, 1.5f, " 1.5    ", 3},
                                     DensityCase{17, 9.5f, " 9.5    ", 19}, DensityCase{18, 10, " 10     ", 20},
                                     DensityCase{25, 10, " 10     ", 20}};

INSTANTIATE_TEST_SUITE_P(Steps, DensityAdjusterTest, ::testing::ValuesIn(kDensityCases),
                         testing::namedBy(kDensityCases, words));

TEST(DensityAdjusterTest, GoingDownFromLongerValuesLeavesNoStrayCharacters) {
  // The density goes 1, 1.5, 1, 9.5, 10 over four openings, which works only if F2 starts from the
  // stored value. The text gets shorter and longer on the way.
  Session s("{F2}{Right}{Enter}{F2}{Left}{Enter}{F2}" + repeat("{Right}", 17) + "{Enter}{F2}{Right}{Enter}");
  s.run();
  EXPECT_EQ(s.state().density, 10);
  EXPECT_EQ(s.text(18, 1, 6), "  10  ");
  // This session ends on the shrinking step, from 1.5 to 1, where an uncleared ".5" would still be
  // in the six cells.
  Session back("{F2}{Right}{Enter}{F2}{Left}{Enter}");
  back.run();
  EXPECT_EQ(back.text(18, 1, 6), "  1   ");
}

TEST(DensityAdjusterTest, AnUpArrowRedrawsAndALetterDoesNothing) {
  // Scribbles over the value, then Up: redrawn. Scribbles again, then a letter: left alone.
  const char* script = "{F2}{Up}xq{Enter}";
  Session s(script);
  // Writes to the screen without going through the dialog, so the marks stay until something
  // redraws those cells. It holds s by reference, so s must live until run has finished.
  auto scribble = [&s] {
    s.console.screen.locate(28, 38);
    s.console.screen.color(4);
    s.console.screen.print("####");
  };
  // The first scribble comes just before Up and is looked for just before x, so only Up's handling
  // can have removed it. The second comes just before q and must still be there at Enter.
  s.platform.before(testing::keyIndex(script, "{Up}"), scribble);
  const auto afterUp = s.captureBefore(testing::keyIndex(script, "x"));
  s.platform.before(testing::keyIndex(script, "q"), scribble);
  const auto afterLetters = s.captureBeforeLastKey();
  s.run();
  EXPECT_EQ(Session::text(*afterUp, 28, 38, 4), " 1  ");
  EXPECT_EQ(Session::text(*afterLetters, 28, 38, 4), "####");
  EXPECT_EQ(s.state().density, 1);
}

TEST(DensityAdjusterTest, EnterFirstChangesNothing) {
  Session s("{F2}{Enter}");
  s.run();
  EXPECT_EQ(s.state().density, 1);
  EXPECT_TRUE(s.tones().empty());
}

struct ToggleCase {
  const char* key;
  // A pointer to member lets one test body read either flag, through s.state().*c.flag.
  float GrapherState::*flag;
  int row;  // of the side panel's value
};

void PrintTo(const ToggleCase& c, std::ostream* os) { *os << "{" << c.key << ", side panel row " << c.row << "}"; }

// This is the second overload of words here, so namedBy must pick it by the element type of the
// table it is given.
std::string words(const ToggleCase& c) { return testing::scriptWords(c.key); }

class ToggleTest : public ::testing::TestWithParam<ToggleCase> {};

// The first visit goes OFF, ON with Right, no change with Up, OFF with Left. The second goes to ON
// with Left, so Left is seen switching in both directions.
TEST_P(ToggleTest, RightAndLeftBothSwitchAndTwoPressesGoBack) {
  const ToggleCase c = GetParam();
  const std::string script = std::string(c.key) + "{Right}{Up}{Left}{Enter}" + c.key + "{Left}{Enter}";
  Session s(script);
  using testing::keyIndex;
  const auto first = s.captureBefore(keyIndex(script, "{Right}"));
  const auto afterRight = s.captureBefore(keyIndex(script, "{Up}"));
  const auto afterUp = s.captureBefore(keyIndex(script, "{Left}"));
  const auto afterLeft = s.captureBefore(keyIndex(script, "{Enter}"));
  const auto beforeSecondEnter = s.captureBeforeLastKey();
  // The second occurrence of the opening key marks the moment when the first visit is over and the
  // next has not begun.
  const auto between = s.captureBefore(keyIndex(script, c.key, 2));
  s.run();
  EXPECT_EQ(Session::text(*first, 27, 1, 40), "     USE RIGHT & LEFT ARROWS         OFF");
  EXPECT_EQ(Session::text(*first, 28, 1, 30), "     TO TOGGLE, ◄─┘ WHEN DONE.");
  EXPECT_EQ(Session::attribute(*first, 27, 6), 7);
  EXPECT_EQ(Session::attribute(*first, 27, 38), 12);
  // The trailing blank matters: it covers the last letter of OFF.
  EXPECT_EQ(Session::text(*afterRight, 27, 38, 3), "ON ");
  EXPECT_EQ(Session::attribute(*afterRight, 27, 38), 10);
  EXPECT_EQ(Session::text(*afterUp, 27, 38, 3), "ON ");
  EXPECT_EQ(Session::text(*afterLeft, 27, 38, 3), "OFF");
  // The side panel between the two toggles: still OFF after two presses.
  EXPECT_EQ(Session::text(*between, c.row, 3, 3), "OFF");
  EXPECT_EQ(Session::text(*beforeSecondEnter, 27, 38, 3), "ON ");
  // Three switches in all, Right, Left and Left, take the flag from off to on.
  EXPECT_EQ(s.state().*c.flag, 1);
  EXPECT_EQ(s.text(c.row, 3, 3), "ON ");
  EXPECT_TRUE(s.tones().empty());
}

const ToggleCase kToggleCases[] = {ToggleCase{"{F3}", &GrapherState::connection, 20},
                                   ToggleCase{"{F4}", &GrapherState::summation, 22}};

INSTANTIATE_TEST_SUITE_P(Flags, ToggleTest, ::testing::ValuesIn(kToggleCases), testing::namedBy(kToggleCases, words));

TEST(ToggleTest, AnyValueOtherThan1BecomesOn) {
  Session s("{F3}{Right}{Enter}");
  // Puts in 0.5 before the first key. One press must then give exactly 1, so a nonzero value does
  // not by itself count as on.
  s.platform.before(0, [&] { s.state().connection = 0.5f; });
  s.run();
  EXPECT_EQ(s.state().connection, 1);
}

}  // namespace
}  // namespace pelmorvian
