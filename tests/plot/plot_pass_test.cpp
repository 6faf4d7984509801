// The plot pass, run directly on a start-up screen and through the command loop.
#include "plot/plot_pass.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <ostream>
#include <set>

#include "panels/graph_frame.h"
#include "panels/side_panel.h"
#include "plot/curve_evaluation.h"
#include "support/session.h"
#include "support/test_names.h"

namespace pelmorvian {
namespace {

using testing::Session;

// The start-up screen and state, without the command loop.
class PassTest : public ::testing::Test {
 protected:
  void start(std::string_view script = "") {
    session = std::make_unique<Session>(script);
    startUp(g());
  }
  void SetUp() override { start(); }

  Grapher& g() { return session->grapher; }
  GrapherState& st() { return session->state(); }
  Screen& screen() { return session->console.screen; }
  int pixel(int x, int y) const { return session->pixel(x, y); }
  // Rows of column x holding the attribute, down to the given row.
  std::set<int> rows(int x, int attribute, int lastRow = kScreenHeight - 1) const {
    std::set<int> out;
    for (int y = 0; y <= lastRow; ++y) {
      if (pixel(x, y) == attribute) out.insert(y);
    }
    return out;
  }
  int count(int attribute, int x0 = 0, int y0 = 0, int x1 = kScreenWidth - 1, int y1 = kScreenHeight - 1) const {
    return session->count(attribute, x0, y0, x1, y1);
  }
  void primary(FunctionSlot f, float colorSet = 3) {
    st().functions[1] = std::move(f);
    st().colorSet = colorSet;
    st().currentFunction = 1;
  }

  std::unique_ptr<Session> session;
};

TEST_F(PassTest, PlotsASineWithLegendMarkerAndMessage) {
  primary({FunctionType::kSin, 1, 360, 0, 0});
  plotCurve(g());
  // x = 90 (sample 810, column 394.875): s = 44.875, row 134.625.
  EXPECT_EQ(pixel(395, 135), 3);
  EXPECT_EQ(pixel(360, 180), 3);  // x = 0 on the axis
  EXPECT_EQ(pixel(325, 224), 3);  // x = -90
  EXPECT_EQ(st().primarySamples[810], 44.875f);
  EXPECT_EQ(st().primarySamples[720], 0);
  EXPECT_NEAR(st().primarySamples[1440], 0, 1e-4);
  EXPECT_EQ(st().primarySamples[1441], 0);  // beyond the last sample: untouched
  // Every column of the graph has dots, all within the amplitude's rows.
  for (int x = 81; x <= 639; ++x) {
    const std::set<int> r = rows(x, 3, 359);
    ASSERT_FALSE(r.empty()) << x;
    ASSERT_GE(*r.begin(), 135) << x;
    ASSERT_LE(*r.rbegin(), 224) << x;
  }
  EXPECT_EQ(session->text(3, 3, 3), "SIN");
  EXPECT_EQ(session->attribute(3, 3), 3);
  EXPECT_EQ(session->text(6, 1, 4), "  1 ");
  EXPECT_EQ(session->text(9, 1, 5), "  360");
  EXPECT_EQ(session->text(12, 1, 3), "  0");
  EXPECT_EQ(session->text(15, 1, 3), "  0");
  EXPECT_EQ(session->text(4, 3, 3), "   ");
  EXPECT_EQ(session->text(28, 20, 16), "PLOTTING DATA...");
  EXPECT_EQ(session->attribute(28, 20), 13);
  EXPECT_EQ(screen().textAttribute(), 13);
  // The marker: a white disc of radius 3 at x = 20 x 3 + 488.
  EXPECT_EQ(pixel(548, 422), 15);
  EXPECT_EQ(pixel(551, 422), 15);
  EXPECT_EQ(pixel(548, 419), 15);
  EXPECT_EQ(pixel(552, 422), 0);
  const char* const disc[] = {"....###....", "...#####...", "..#######..", "..#######..",
                              "..#######..", "...#####...", "....###...."};
  for (int y = 0; y < 7; ++y) {
    for (int x = 0; x < 11; ++x) {
      EXPECT_EQ(pixel(543 + x, 419 + y), disc[y][x] == '#' ? 15 : 0) << 543 + x << "," << 419 + y;
    }
  }
  EXPECT_EQ(count(15, 500, 418, 614, 429), 37);
  EXPECT_TRUE(session->tones().empty());
  // No guides without shifts.
  EXPECT_EQ(count(8, 81, 0, 639, 359), 0);
}

TEST_F(PassTest, LegendListsBothFunctionsInTheCurrentColourSet) {
  primary({FunctionType::kSin, -2.5f, 0.5f, 12345678, 1e-20f}, 5);
  st().functions[2] = {FunctionType::kCot, 1, 90, -45, 1.5f};
  st().currentFunction = 2;
  drawLegend(g().screen, g().state);
  EXPECT_EQ(session->text(3, 3, 3), "SIN");
  EXPECT_EQ(session->text(4, 3, 3), "COT");
  EXPECT_EQ(session->text(6, 2, 5), "-2.5 ");
  EXPECT_EQ(session->text(9, 2, 3), " .5");
  EXPECT_EQ(session->text(12, 2, 14), " 1.234568E+07 ");
  EXPECT_EQ(session->text(15, 2, 7), " 1E-20 ");
  EXPECT_EQ(session->text(7, 2, 3), " 1 ");
  EXPECT_EQ(session->text(10, 2, 4), " 90 ");
  EXPECT_EQ(session->text(13, 2, 4), "-45 ");
  EXPECT_EQ(session->text(16, 2, 5), " 1.5 ");
  EXPECT_EQ(session->attribute(4, 3), 5);
  EXPECT_EQ(session->attribute(6, 2), 5);
}

TEST_F(PassTest, GuidesStandAtTheShiftsColumnAndRowAtAnyDensity) {
  for (const float density : {1.0f, 10.0f}) {
    start();
    st().density = density;
    drawShiftGuides(g().screen, g().state.graphArea, {FunctionType::kSin, 1, 360, 90, 0});
    std::set<int> expected;
    for (int y = 0; y <= 358; y += 2) expected.insert(y);
    EXPECT_EQ(rows(325, 8), expected) << density;
    EXPECT_EQ(count(8, 0, 0, 639, 370), 180);
  }
  start();
  drawShiftGuides(g().screen, g().state.graphArea, {FunctionType::kSin, 1, 360, 0, 2});
  EXPECT_EQ(count(8, 0, 90, 639, 90), 280);
  EXPECT_EQ(pixel(81, 90), 8);
  EXPECT_EQ(pixel(82, 90), 0);
  EXPECT_EQ(pixel(639, 90), 8);
  EXPECT_EQ(count(8, 0, 0, 639, 370), 280);
  // Not limited to the graph: below it, or off the screen.
  start();
  drawShiftGuides(g().screen, g().state.graphArea, {FunctionType::kSin, 1, 360, 0, -5});
  EXPECT_EQ(count(8, 0, 404, 499, 404), 210);  // 81, 83, ... 499: the rest lies under the swatches
  EXPECT_EQ(pixel(615, 404), 8);
  start();
  drawShiftGuides(g().screen, g().state.graphArea, {FunctionType::kSin, 1, 360, 1e30f, 1e30f});
  drawShiftGuides(g().screen, g().state.graphArea, {FunctionType::kSin, 1, 360, -3e38f, -3e38f});
  EXPECT_EQ(count(8, 0, 0, 639, 370), 0);
}

// A pass polls the keyboard once a sample, so its work is the grid's whatever the function:
// huge shifts (guides far off the screen), tiny periods and huge amplitudes cost no more.
TEST_F(PassTest, APassPollsOnceASampleWhateverTheFunction) {
  struct Case {
    FunctionSlot f;
    float density;
    std::uint64_t polls;  // the grid's samples
  };
  for (const Case& c :
       {Case{{FunctionType::kSin, 1, 360, 0, 0}, 1, 1441}, Case{{FunctionType::kSin, 1, 360, 1e30f, 1e30f}, 1, 1441},
        Case{{FunctionType::kCos, 1, 360, -3e38f, -3e38f}, 10, 14401},
        Case{{FunctionType::kTan, 3e38f, 1e-30f, 1e30f, -1e30f}, 10, 14401}}) {
    start();
    primary(c.f);
    st().density = c.density;
    plotCurve(g());
    EXPECT_EQ(session->platform.polls(), c.polls) << c.f.hShift << " at density " << c.density;
    EXPECT_EQ(count(8, 0, 0, 639, 370), 0) << "no guide is on the screen";
  }
}

struct BarCase {
  float p, s;
  int top, bottom;  // rows of the bar at column 100; top > bottom: no bar
};

void PrintTo(const BarCase& c, std::ostream* os) {
  *os << "{primary " << testing::numberText(c.p) << ", secondary " << testing::numberText(c.s);
  if (c.top > c.bottom) {
    *os << ", no bar}";
  } else {
    *os << ", rows " << c.top << " to " << c.bottom << "}";
  }
}

std::string words(const BarCase& c) {
  return "primary " + testing::numberWords(c.p) + " secondary " + testing::numberWords(c.s);
}

class ConnectionBarTest : public PassTest, public ::testing::WithParamInterface<BarCase> {};

TEST_P(ConnectionBarTest, JoinsTheCurvesWithinTheClamps) {
  const BarCase c = GetParam();
  screen().fillBox(81, 0, 639, 359, 0);
  st().colorSet = 3;
  drawConnectionBar(g().screen, g().state, 100, c.p, c.s);
  std::set<int> expected;
  for (int y = c.top; y <= c.bottom; ++y) expected.insert(y);
  EXPECT_EQ(rows(100, 11), expected) << c.p << " " << c.s;
}

constexpr float kInf = std::numeric_limits<float>::infinity();
constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();

const BarCase kBarCases[] = {BarCase{0, 44.875f, 136, 178},  // primary 179.5, secondary 134.625
                             BarCase{44.875f, 0, 136, 178},  // either order
                             BarCase{400, 500, 0, 2},        // both above: three dots at the top
                             BarCase{-400, -500, 357, 359},  // both below
                             BarCase{0, 0, 178, 180},        // same row r: r + 1 to r - 1
                             BarCase{0, 1, 178, 180},        // rows 179.5 and 178.5: covers both dots
                             BarCase{359, 44.875f, 2, 134},  // a pole above and a visible curve
                             BarCase{kInf, 0, 2, 178},       // an infinity clamps like a far value
                             BarCase{-kInf, kInf, 2, 357},   // across the whole graph
                             BarCase{kNaN, 0, 1, 0},         // a NaN primary draws nothing
                             BarCase{0, kNaN, 178, 180}};    // a NaN secondary never replaces the primary's row

INSTANTIATE_TEST_SUITE_P(Rows, ConnectionBarTest, ::testing::ValuesIn(kBarCases), testing::namedBy(kBarCases, words));

TEST_F(PassTest, SummationDotIsTheMeanRowClampedAtTheBottomOnly) {
  st().colorSet = 2;
  screen().fillBox(81, 0, 639, 359, 0);
  drawSummationDot(g().screen, g().state, 100, 44.875f, 0);  // rows 134.625 and 179.5: 157.0625
  drawSummationDot(g().screen, g().state, 101, -1000, -2000);
  drawSummationDot(g().screen, g().state, 102, 1000, 2000);
  drawSummationDot(g().screen, g().state, 103, kNaN, 0);
  drawSummationDot(g().screen, g().state, 104, -kInf, 0);
  drawSummationDot(g().screen, g().state, 105, kInf, -kInf);
  EXPECT_EQ(rows(100, 10), (std::set<int>{157}));
  EXPECT_EQ(rows(101, 10), (std::set<int>{359}));
  EXPECT_EQ(rows(102, 10), (std::set<int>{}));
  EXPECT_EQ(rows(103, 10), (std::set<int>{}));
  EXPECT_EQ(rows(104, 10), (std::set<int>{359}));
  EXPECT_EQ(rows(105, 10), (std::set<int>{}));
}

TEST_F(PassTest, SecondaryDrawsBarsAndSummationFromThePrimarysSamples) {
  primary({FunctionType::kSin, 1, 360, 0, 0});
  st().functions[2] = {FunctionType::kCos, 1, 360, 0, 0};
  st().connection = 1;
  st().summation = 1;
  st().link = 1;
  plotCurve(g());  // the primary's pass, which the check lets through
  EXPECT_EQ(count(11, 81, 0, 639, 359), 0);
  st().currentFunction = 2;
  const std::vector<float> before = st().primarySamples;
  plotCurve(g());
  EXPECT_EQ(st().primarySamples, before);
  // Column 360 holds x = -1, 0 and 1: their bars (x = 0: 135.625 to 178.5) and summation dots
  // fill rows 136 to 179 between the secondary's dot at 135 and the primary's at 180.
  std::set<int> bar;
  for (int y = 136; y <= 179; ++y) bar.insert(y);
  EXPECT_EQ(rows(360, 11), bar);
  EXPECT_EQ(pixel(360, 135), 3);
  EXPECT_EQ(pixel(360, 180), 3);
  EXPECT_EQ(session->text(4, 3, 3), "COS");
}

TEST_F(PassTest, RefusesBarsWithoutASecondaryAndWaitsForEsc) {
  for (const bool connection : {true, false}) {
    start("a{Enter}{F1}{Left}{Esc}{F5}");
    primary({FunctionType::kSin, 1, 360, 0, 0});
    st().connection = connection ? 1 : 0;
    st().summation = connection ? 0 : 1;
    const std::vector<float> before = st().primarySamples;
    plotCurve(g());
    EXPECT_EQ(session->platform.inner().keysLeft(), 1u);
    EXPECT_EQ(session->tones(), (std::vector<Tone>{{1100, 1}, {200, 1}, {600, 1}}));
    EXPECT_EQ(session->text(27, 12, 37), "ERROR!!  LINKED FUNCTIONS SET WITHOUT");
    EXPECT_EQ(session->text(28, 1, 43), "           SECONDARY FUNCTION.   PRESS ESC.");
    EXPECT_EQ(session->attribute(27, 12), 12);
    EXPECT_EQ(session->attribute(28, 12), 12);
    EXPECT_EQ(count(3, 81, 0, 639, 359), 0);
    EXPECT_EQ(count(15, 500, 418, 614, 429), 0);
    EXPECT_EQ(st().primarySamples, before);
    // The legend and status were refreshed first.
    EXPECT_EQ(session->text(3, 3, 3), "SIN");
    EXPECT_EQ(session->text(connection ? 20 : 22, 3, 3), "ON ");
  }
}

TEST_F(PassTest, EscEndsThePassAfterTheCurrentSample) {
  start("{after 100}{Esc}");
  primary({FunctionType::kSin, 1, 360, 0, 0});
  st().primarySamples.assign(14401, -7);
  plotCurve(g());
  EXPECT_EQ(session->tones(), (std::vector<Tone>{{100, 4}}));
  // The 100th poll comes after sample 99, which is complete.
  EXPECT_NE(st().primarySamples[99], -7);
  EXPECT_EQ(st().primarySamples[100], -7);
  // Sample 99 lies in column 81 + 99 x 0.3875 = 119.36.
  EXPECT_FALSE(rows(119, 3).empty());
  EXPECT_EQ(count(3, 120, 0, 639, 359), 0);
}

TEST_F(PassTest, KeysDuringAPassAreConsumed) {
  start("{after 5}x{after 10}{Left}{after 3}{Esc}");
  primary({FunctionType::kSin, 1, 360, 0, 0});
  st().primarySamples.assign(14401, -7);
  plotCurve(g());
  EXPECT_EQ(session->platform.inner().keysLeft(), 0u);
  EXPECT_NE(st().primarySamples[17], -7);
  EXPECT_EQ(st().primarySamples[18], -7);
}

TEST_F(PassTest, ExtremeParametersPlotNothingAndStayDefined) {
  primary({FunctionType::kSin, 3e38f, 1e-30f, 1e30f, 1e30f}, 6.5f);
  st().functions[2] = {FunctionType::kCsc, -3e38f, 1e-30f, -1e30f, -1e30f};
  st().connection = 1;
  st().summation = 1;
  st().density = 10;
  plotCurve(g());
  st().currentFunction = 2;
  plotCurve(g());
  // Nothing visible from either curve; the bars clamp to the graph's edges.
  EXPECT_EQ(count(6, 81, 0, 639, 359), 0);
  for (const float s : st().primarySamples) EXPECT_FALSE(isVisible(s, st().graphArea));
}

// Through the loop: F1 plots the new function over what is shown.
TEST(PlotThroughLoopTest, FractionalColourSetRoundsForColoursButNotForTheMarker) {
  Session s("{F1}sin{Enter}1{Enter}360{Enter}0,0{Enter}2.5{Enter}");
  s.run();
  EXPECT_EQ(s.state().colorSet, 2.5f);
  EXPECT_EQ(s.pixel(395, 135), 2);
  EXPECT_EQ(s.attribute(3, 3), 2);
  EXPECT_EQ(s.pixel(538, 422), 15);
  EXPECT_EQ(s.pixel(541, 422), 15);
  EXPECT_EQ(s.pixel(542, 422), 0);
  EXPECT_EQ(s.pixel(535, 422), 15);
  EXPECT_EQ(s.pixel(534, 422), 0);
}

TEST(PlotThroughLoopTest, LinkedSecondaryInAFractionalSetDrawsBarsInTheRoundedSetPlus8) {
  const std::string primary = "{F1}sin{Enter}1{Enter}360{Enter}0,0{Enter}2.5{Enter}";
  Session s(primary + "{F1}y{Enter}cos{Enter}1{Enter}360{Enter}0,0{Enter}");
  s.platform.before(testing::keyCount(primary), [&] { s.state().connection = 1; });  // at the second F1
  s.run();
  EXPECT_EQ(s.state().currentFunction, 2);
  EXPECT_EQ(s.pixel(360, 150), 10);
  EXPECT_EQ(s.pixel(360, 135), 2);
}

TEST(PlotThroughLoopTest, EscHeldBackStopsTheNewPlot) {
  Session s("{F1}sin{Enter}1{Enter}360{Enter}0,0{Enter}3{Enter}{after 200}{Esc}");
  s.run();
  EXPECT_EQ(s.tones().back(), (Tone{100, 4}));
  EXPECT_NE(s.state().primarySamples[199], 0);
  EXPECT_EQ(s.state().primarySamples[200], 0);
  EXPECT_EQ(s.platform.inner().keysLeft(), 0u);
}

TEST(PlotThroughLoopTest, TheDialogsExtremesPlotAndShowWithoutFault) {
  const std::string script =
      "{F1}sin{Enter}3e38{Enter}1e-30{Enter}1e30,1e30{Enter}6{Enter}"
      "{F1}y{Enter}csc{Enter}-3e38{Enter}1e-30{Enter}-1e30,-1e30{Enter}";
  Session s(script);
  s.platform.before(testing::keyIndex(script, "y"), [&] {  // the link answer, within the second dialog
    s.state().connection = 1;
    s.state().summation = 1;
  });
  s.run();
  EXPECT_EQ(s.state().currentFunction, 2);
  EXPECT_EQ(s.text(6, 2, 7), " 3E+38 ");
  EXPECT_EQ(s.text(7, 2, 7), "-3E+38 ");
  EXPECT_EQ(s.text(9, 2, 7), " 1E-30 ");
  EXPECT_EQ(s.text(12, 2, 7), " 1E+30 ");
  EXPECT_EQ(s.text(16, 2, 7), "-1E+30 ");
  // Neither curve is visible anywhere on the graph.
  int dots = 0;
  for (int y = 0; y <= 359; ++y) {
    for (int x = 120; x <= 639; ++x) dots += s.pixel(x, y) == 6;
  }
  EXPECT_EQ(dots, 0);
}

}  // namespace
}  // namespace pelmorvian
