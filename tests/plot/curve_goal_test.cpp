// Goals against the curves the student's keys draw.
#include "plot/curve_goal.h"

#include <gtest/gtest.h>

#include <string>

#include "support/session.h"
#include "support/test_names.h"

namespace pelmorvian {
namespace {

using testing::Session;

// A primary in colour set 5 as F1 takes it: "sin 1 360 90,0".
std::string primaryKeys(const std::string& function) {
  std::string keys = "{F1}";
  std::size_t at = 0;
  for (int answer = 0; answer < 4; ++answer) {
    const std::size_t blank = function.find(' ', at);
    keys += function.substr(at, blank - at) + "{Enter}";
    at = blank + 1;
  }
  return keys + "5{Enter}";
}

FunctionSlot slotOf(const std::string& function) {
  Session s(primaryKeys(function));
  s.run();
  return s.state().functions[1];
}

struct GoalCase {
  const char* goal;
  const char* drawn;
  bool met;
};

void PrintTo(const GoalCase& c, std::ostream* os) { *os << c.goal << " / " << c.drawn; }
std::string words(const GoalCase& c) { return testing::scriptWords(std::string(c.goal) + " by " + c.drawn); }

class CurveGoalTest : public ::testing::TestWithParam<GoalCase> {};

// Where each misses, worked out apart from the program, sample by sample at density 1.
const GoalCase kGoalCases[] = {
    // Other forms of the same curve.
    {"sin 1 360 90,0", "cos 1 360 0,0", true},
    {"cos 2 180 -90,0", "sin 2 180 0,0", true},
    {"csc 1 360 90,0", "sec 1 360 0,0", true},
    {"cos 1 360 -60,.5", "sin 1 360 30,.5", true},
    {"cos 2 360 0,1", "sin 2 360 90,1", true},
    {"sin 2 360 180,0", "sin -2 360 0,0", true},
    // A change too small to move any dot.
    {"sin 2 360 0,0", "sin 2.0001 360 0,0", true},
    // One pixel row off somewhere: at x = 0 the one lies on the axis's half row, the other just off it.
    {"sin 1 360 0,0", "cos -1 360 90,0", false},
    {"tan 1 180 0,0", "tan 1 180 180,0", false},
    // Two rows off, at -180 and 0.
    {"sin 1 360 0,0", "sin 1 360 360,0", false},
    {"cos 1 720 0,0", "cos 1 720 .0001,0", false},
    // The peaks leave the graph.
    {"sin 1 360 0,3", "sin 1 360 0,3.0001", false},
    {"sin 2 360 0,0", "sin 2 360 0,.0001", false},
    {"tan 1 360 0,0", "cot 1 360 0,0", false},
    {"sin 2 360 0,0", "sin 2 720 0,0", false},
};

TEST_P(CurveGoalTest, MetWhereEverySampleFallsOnTheSameRow) {
  const GoalCase& c = GetParam();
  Session student(primaryKeys(c.drawn));
  student.run();
  const CurveGoal goal{.primary = slotOf(c.goal), .secondary = {}};
  EXPECT_EQ(goalMet(student.state(), goal), c.met);
  if (!c.met) return;
  // Met, the screens show the same dots of the curve.
  Session shown(primaryKeys(c.goal));
  shown.run();
  for (int y = 0; y <= 359; ++y) {
    for (int x = 81; x <= 639; ++x) {
      ASSERT_EQ(student.pixel(x, y) == 5, shown.pixel(x, y) == 5) << "at " << x << "," << y;
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Table, CurveGoalTest, ::testing::ValuesIn(kGoalCases), testing::namedBy(kGoalCases, words));

TEST(CurveGoal, ASecondaryMustBeLinkedAndEqualAndNothingMeetsAnUndefinedFunction) {
  const std::string pair = primaryKeys("sin 1 360 0,0") + "{F1}y{Enter}cos{Enter}2{Enter}360{Enter}0,0{Enter}";
  const CurveGoal both{.primary = slotOf("sin 1 360 0,0"), .secondary = slotOf("sin 2 360 90,0")};
  Session linked(pair);
  linked.run();
  EXPECT_TRUE(goalMet(linked.state(), both));
  const CurveGoal other{.primary = both.primary, .secondary = slotOf("sin 2 360 0,0")};
  EXPECT_FALSE(goalMet(linked.state(), other));
  // The same secondary set up, but the link refused: a new primary.
  Session unlinked(pair + primaryKeys("sin 1 360 0,0").replace(0, 4, "{F1}n{Enter}"));
  unlinked.run();
  EXPECT_TRUE(isDefined(unlinked.state().functions[2]));
  EXPECT_FALSE(goalMet(unlinked.state(), both));
  EXPECT_TRUE(goalMet(unlinked.state(), {.primary = both.primary, .secondary = {}}));
  Session none("");
  none.run();
  EXPECT_FALSE(goalMet(none.state(), {.primary = both.primary, .secondary = {}}));
}

}  // namespace
}  // namespace pelmorvian
