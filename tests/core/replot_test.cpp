// The replot rules after F2, F3, F4 and F7, and clear all after a full session.
#include <gtest/gtest.h>

#include "support/pixel_diff.h"
#include "support/session.h"

namespace pelmorvian {
namespace {

using testing::Session;

constexpr const char* kPrimary = "{F1}sin{Enter}1{Enter}360{Enter}0,0{Enter}3{Enter}";
constexpr const char* kLinked = "{F1}y{Enter}cos{Enter}2{Enter}12345{Enter}10,-1{Enter}";

TEST(ReplotTest, F2WithALinkedPairReplotsThePrimaryThenTheSecondary) {
  const std::string setup = std::string(kPrimary) + kLinked;
  Session s(setup + "{F2}{Right}{Enter}");
  s.platform.before(testing::keyCount(setup), [&] {
    s.state().connection = 1;
    s.state().summation = 1;
    s.console.screen.pset(200, 300, 4);  // in the graph, in an attribute no plot uses
  });
  s.run();
  const GrapherState& st = s.state();
  EXPECT_EQ(st.currentFunction, 2);
  EXPECT_EQ(st.density, 1.5f);
  // The graph was cleared first.
  EXPECT_EQ(s.count(4, 81, 0, 639, 359), 0);
  // The primary was plotted again at density 1.5: its 2160 samples are stored (the density-1 pass
  // stored 1441), sample 810 now stands at x = -180 and sample 1215 at x = 90.
  EXPECT_NEAR(st.primarySamples[810], 0, 0.01);
  EXPECT_NEAR(st.primarySamples[1215], 44.875f, 0.01);
  EXPECT_NE(st.primarySamples[2159], 0);
  EXPECT_EQ(st.primarySamples[2160], 0);
  // Then the secondary, with its bars and summation dots in the colour set plus 8.
  EXPECT_GT(s.count(11, 81, 0, 639, 359), 0);
  EXPECT_EQ(s.text(4, 3, 3), "COS");

  // Set up at density 1.5 from the start, the same pair draws the same screen: the replot is the
  // primary's pass then the secondary's, over a cleared graph.
  const std::string atDensity = std::string("{F2}{Right}{Enter}") + kPrimary;
  Session direct(atDensity + kLinked);
  direct.platform.before(testing::keyCount(atDensity), [&] {
    direct.state().connection = 1;
    direct.state().summation = 1;
  });
  direct.run();
  EXPECT_EQ(direct.state().primarySamples, st.primarySamples);
  EXPECT_TRUE(testing::samePixels(direct.fb(), s.fb()));
}

TEST(ReplotTest, F3WithAPrimaryAloneOnlyShowsTheFlagAndTheNextReplotRefuses) {
  const std::string f3 = std::string(kPrimary) + "{F3}{Right}{Enter}";
  Session s(f3 + "{F2}{Right}{Enter}{Esc}");
  const auto afterF3 = s.captureBefore(testing::keyCount(f3));
  const auto refused = s.captureBeforeLastKey();
  s.run();
  // F3 left the curve alone and showed ON.
  EXPECT_EQ(afterF3->at(395, 135), 3);
  EXPECT_EQ(Session::text(*afterF3, 20, 3, 3), "ON ");
  // The replot after F2 cleared the graph and refused with its message and tones.
  EXPECT_EQ(Session::text(*refused, 27, 12, 37), "ERROR!!  LINKED FUNCTIONS SET WITHOUT");
  EXPECT_EQ(refused->at(395, 135), 0);
  const std::vector<Tone> last(s.tones().end() - 3, s.tones().end());
  EXPECT_EQ(last, (std::vector<Tone>{{1100, 1}, {200, 1}, {600, 1}}));
  EXPECT_EQ(s.count(3, 81, 0, 639, 359), 0);
  EXPECT_EQ(s.text(18, 2, 4), " 1.5");
}

TEST(ReplotTest, F4WithAPrimaryAloneLeavesTheGraph) {
  Session s(std::string(kPrimary) + "{F4}{Left}{Enter}");
  s.run();
  EXPECT_EQ(s.state().summation, 1);
  EXPECT_EQ(s.pixel(395, 135), 3);
  EXPECT_EQ(s.pixel(548, 422), 15);
  EXPECT_EQ(s.text(22, 3, 3), "ON ");
}

TEST(ReplotTest, EscInThePrimarysReplotLeavesTheSecondaryWithOlderSamples) {
  const std::string setup = std::string(kPrimary) + kLinked;
  Session s(setup + "{F2}{Right}{Enter}{after 100}{Esc}");
  std::vector<float> older;
  s.platform.before(testing::keyCount(setup), [&] {
    s.state().connection = 1;
    older = s.state().primarySamples;
  });
  s.run();
  const GrapherState& st = s.state();
  EXPECT_EQ(st.currentFunction, 2);
  EXPECT_EQ(s.tones().back(), (Tone{100, 4}));
  // Samples 0 to 99 are the new pass's; from 100 on the density-1 pass's remain.
  EXPECT_NE(st.primarySamples[99], older[99]);
  for (std::size_t k = 100; k < older.size(); ++k) ASSERT_EQ(st.primarySamples[k], older[k]) << k;
  // The secondary's pass went on to the right edge, bars and all.
  EXPECT_GT(s.count(11, 600, 0, 639, 359), 0);
  EXPECT_EQ(s.count(3, 140, 0, 639, 359) > 0, true);
}

TEST(ReplotTest, F7WithAPrimaryAloneReplotsIt) {
  Session s(std::string(kPrimary) + "{F7}2{Enter}2{Enter}");
  s.run();
  EXPECT_EQ(s.pixel(395, 135), 0);  // the amplitude-1 dot at x = 90 is gone
  EXPECT_EQ(s.pixel(395, 90), 3);   // 89.75 pixels above the axis
  EXPECT_EQ(s.state().currentFunction, 1);
}

TEST(ReplotTest, ClearAllAfterASessionBlanksTheLegendCellsAndResetsTheOptions) {
  const std::string script =
      std::string(kPrimary) + kLinked + "{F3}{Right}{Enter}{F4}{Right}{Enter}{F2}{Right}{Enter}{F6}";
  Session s(script);
  std::vector<float> samples;
  s.platform.before(testing::keyIndex(script, "{F6}"), [&] { samples = s.state().primarySamples; });
  s.run();
  const GrapherState& st = s.state();
  testing::expectClearedOptions(st);
  EXPECT_EQ(st.functions[2].amplitude, 2);
  EXPECT_EQ(st.functions[2].period, 12345);
  EXPECT_EQ(st.functions[2].hShift, 10);
  EXPECT_EQ(st.functions[2].vShift, -1);
  EXPECT_EQ(st.functions[1].period, 360);
  EXPECT_EQ(st.primarySamples, samples);
  // " 12345 " stood from column 2: none of it stays.
  for (const int row : {3, 4, 6, 7, 9, 10, 12, 13, 15, 16}) EXPECT_EQ(s.text(row, 1, 10), "          ") << row;
  EXPECT_EQ(s.count(3, 81, 0, 639, 359), 0);
  EXPECT_EQ(s.count(11, 81, 0, 639, 359), 0);
  EXPECT_EQ(s.count(15, 500, 418, 614, 429), 0);
  EXPECT_EQ(s.text(18, 1, 5), "  1  ");
  EXPECT_EQ(s.attribute(18, 3), 7);
}

TEST(ReplotTest, AfterClearAllTheOptionsReplotNothing) {
  for (const char* keysAfter : {"{F2}{Right}{Enter}", "{F3}{Right}{Enter}", "{F4}{Right}{Enter}", "{F7}{Esc}"}) {
    Session s(std::string(kPrimary) + "{F6}" + keysAfter);
    s.run();
    EXPECT_EQ(s.count(3, 81, 0, 639, 359), 0) << keysAfter;
    EXPECT_EQ(s.count(15, 500, 418, 614, 429), 0) << keysAfter;
  }
}

}  // namespace
}  // namespace pelmorvian
