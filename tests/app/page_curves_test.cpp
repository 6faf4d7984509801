// The page's view of the curves follows the state it reads, and lays the sweeps out as the page
// reads them.
#include "app/page_curves.h"

#include <gtest/gtest.h>

#include <cmath>

#include "support/session.h"

namespace pelmorvian {
namespace {

using testing::Session;

TEST(PageCurvesTest, FollowsTheStateAndRemakesWhatChanged) {
  Session s("{F1}sin{Enter}2{Enter}360{Enter}0,0{Enter}1{Enter}");
  s.run();
  PageCurves curves;
  EXPECT_TRUE(curves.names().empty());
  EXPECT_EQ(curves.traceLine(0, 75, 90), "");
  EXPECT_TRUE(std::isnan(curves.valueAt(0, 90)));
  curves.follow(&s.state());
  EXPECT_EQ(curves.names(), (std::vector<std::string_view>{"Primary"}));
  EXPECT_EQ(curves.traceLine(0, 75, 90), "Primary at x = 90°: y = 2, maximum");
  // Shown as the plot has it, said rounded.
  EXPECT_EQ(curves.traceLine(0, 15, 180), "Primary at x = 180°: y = -3.44986E-07, zero, maximum");
  EXPECT_EQ(curves.traceLine(0, 15, 180, true), "Primary at x = 180°: y = 0, zero, maximum");
  EXPECT_EQ(curves.traceLine(0, 900, 900, true), "Primary at x = 720°: y = 0, zero");
  // Beyond the graph's edges, its edges.
  EXPECT_EQ(curves.traceLine(0, 700, 900), curves.traceLine(0, 700, 720));
  EXPECT_EQ(curves.traceLine(1, 0, 0), "");
  const std::string before = curves.features();
  EXPECT_EQ(before.substr(0, 24), "Primary: 9 zeros, every ");

  // The state changes under it, as an F7 edit changes it: what it says follows.
  s.state().functions[1].amplitude = -1;
  EXPECT_EQ(curves.traceLine(0, 75, 90), "Primary at x = 90°: y = -1, minimum");
  EXPECT_NE(curves.features(), before);
  EXPECT_FLOAT_EQ(curves.hertzAt(0, 90), 440 * std::exp2(-0.25f));

  const std::vector<float>& sweeps = curves.sweeps();
  ASSERT_EQ(sweeps.size(), 2 + 2 * kTracePoints);
  EXPECT_EQ(sweeps[0], 1);
  EXPECT_EQ(sweeps[1], static_cast<float>(kTracePoints));
  EXPECT_EQ(sweeps[2 + 810], curves.hertzAt(0, 90));  // the pitch at 90°
  EXPECT_EQ(sweeps[2 + kTracePoints + 720], 1);       // a tick at the zero at 0°
  EXPECT_EQ(sweeps[2 + kTracePoints + 810], 0);

  curves.follow(nullptr);
  EXPECT_TRUE(curves.names().empty());
  EXPECT_EQ(curves.sweeps().size(), 0u);
}

}  // namespace
}  // namespace pelmorvian
