// Screen: text placement, wrapping, scrolling, clipping and fills.
#include "console/screen.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "backends/output/screen_text.h"
#include "console/cp437.h"
#include "console/platform.h"
#include "console/program_end.h"
#include "support/pixel_diff.h"

namespace pelmorvian {
namespace {

constexpr long double kInf = std::numeric_limits<long double>::infinity();
constexpr long double kNaN = std::numeric_limits<long double>::quiet_NaN();

class ScreenTest : public ::testing::Test {
 protected:
  void SetUp() override { screen.open(); }

  int pixel(int x, int y) const { return screen.framebuffer().at(x, y); }
  std::string text(int row, int column, int count) const {
    std::string out;
    for (int c = column; c < column + count; ++c) out += readCell(screen.framebuffer(), row, c).character;
    return out;
  }
  int count(int attribute) const {
    int n = 0;
    for (const auto p : screen.framebuffer().pixels) n += p == attribute;
    return n;
  }
  std::pair<int, int> cursor() const { return {screen.row(), screen.column()}; }

  Screen screen;
};

TEST_F(ScreenTest, OpensBlankWithTheStandardPalette) {
  EXPECT_EQ(count(0), kScreenWidth * kScreenHeight);
  EXPECT_EQ(cursor(), std::make_pair(1, 1));
  EXPECT_EQ(screen.textAttribute(), 15);
  const auto& p = screen.framebuffer().palette;
  EXPECT_EQ(p[0], (Rgb6{0, 0, 0}));
  EXPECT_EQ(p[1], (Rgb6{0, 0, 42}));
  EXPECT_EQ(p[6], (Rgb6{42, 21, 0}));
  EXPECT_EQ(p[7], (Rgb6{42, 42, 42}));
  EXPECT_EQ(p[8], (Rgb6{21, 21, 21}));
  EXPECT_EQ(p[12], (Rgb6{63, 21, 21}));
  EXPECT_EQ(p[15], (Rgb6{63, 63, 63}));
}

TEST_F(ScreenTest, ACharacterPaintsItsWholeCell) {
  screen.fillBox(0, 0, 7, 15, 4);
  screen.color(3);
  screen.print("A");
  // The glyph in attribute 3, the rest of the cell attribute 0.
  EXPECT_EQ(readCell(screen.framebuffer(), 1, 1).character, "A");
  EXPECT_EQ(readCell(screen.framebuffer(), 1, 1).attribute, 3);
  EXPECT_EQ(pixel(0, 0), 0);
  EXPECT_EQ(count(4), 0);
  EXPECT_EQ(cursor(), std::make_pair(1, 2));
}

TEST_F(ScreenTest, SourceTextsMapToCodePage437) {
  screen.locate(3, 1);
  screen.print("Θ◄─┘█"_cp);
  EXPECT_EQ(text(3, 1, 5), "Θ◄─┘█");
  EXPECT_EQ("Θ◄─┘█"_cp, "\xE9\x11\xC4\xD9\xDB");
}

TEST_F(ScreenTest, TextPassingColumn80GoesOnInTheNextRow) {
  screen.locate(5, 1);
  screen.print(std::string(85, 'x'));
  EXPECT_EQ(text(5, 80, 1), "x");
  EXPECT_EQ(text(6, 1, 6), "xxxxx ");
  EXPECT_EQ(cursor(), std::make_pair(6, 6));
}

TEST_F(ScreenTest, ATextLongerThanTheRestOfTheRowStartsOnTheNext) {
  screen.locate(5, 75);
  screen.print("ABCDEFGHIJ");
  EXPECT_EQ(text(5, 75, 6), "      ");
  EXPECT_EQ(text(6, 1, 10), "ABCDEFGHIJ");
  // One that fits stays, and ending in column 80 makes no empty row.
  screen.locate(8, 71);
  screen.printLine("0123456789");
  EXPECT_EQ(text(8, 71, 10), "0123456789");
  EXPECT_EQ(cursor(), std::make_pair(9, 1));
  // The same rule for numbers.
  screen.locate(10, 78);
  screen.printNumber(-2.5f, false);
  EXPECT_EQ(text(11, 1, 5), "-2.5 ");
}

TEST_F(ScreenTest, ALineEndOnRow29ScrollsRows1To29WithTheirPixels) {
  screen.pset(3, 16, 5);     // row 2
  screen.pset(100, 470, 6);  // row 30
  screen.locate(29, 1);
  screen.print("BOTTOM");
  screen.locate(30, 1);
  screen.print("LAST");
  screen.locate(29, 10);
  screen.lineEnd();
  EXPECT_EQ(pixel(3, 0), 5);
  EXPECT_EQ(pixel(3, 16), 0);
  EXPECT_EQ(text(28, 1, 6), "BOTTOM");
  EXPECT_EQ(text(29, 1, 6), "      ");
  EXPECT_EQ(text(30, 1, 4), "LAST");
  EXPECT_EQ(pixel(100, 470), 6);
  EXPECT_EQ(cursor(), std::make_pair(29, 1));
  EXPECT_EQ(screen.scrollCount(), 1u);
  // Row 30 never scrolls.
  screen.locate(30, 5);
  screen.lineEnd();
  EXPECT_EQ(cursor(), std::make_pair(30, 1));
  EXPECT_EQ(text(28, 1, 6), "BOTTOM");
}

TEST_F(ScreenTest, TabBlanksUpToItsColumnAfterALineEndWhenPast) {
  screen.locate(4, 1);
  screen.print("abcdefghijklmnop");
  screen.locate(4, 1);
  screen.tab(6);
  EXPECT_EQ(text(4, 1, 7), "     fg");
  EXPECT_EQ(cursor(), std::make_pair(4, 6));
  screen.locate(4, 20);
  screen.tab(10);
  EXPECT_EQ(cursor(), std::make_pair(5, 10));
}

TEST_F(ScreenTest, OutOfRangeRowsColumnsAndAttributesAreIllegal) {
  const auto illegal = [](auto&& f) {
    try {
      f();
    } catch (const ProgramEnd& end) {
      return end.exitCode == 1 && end.message == "Illegal function call";
    }
    return false;
  };
  EXPECT_TRUE(illegal([&] { screen.locate(0, 1); }));
  EXPECT_TRUE(illegal([&] { screen.locate(31, 1); }));
  EXPECT_TRUE(illegal([&] { screen.locate(1, 81); }));
  EXPECT_TRUE(illegal([&] { screen.locate(1, 80.6); }));
  EXPECT_TRUE(illegal([&] { screen.locate(std::nan(""), 1); }));
  EXPECT_TRUE(illegal([&] { screen.color(16); }));
  EXPECT_TRUE(illegal([&] { screen.color(-1); }));
  EXPECT_TRUE(illegal([&] { screen.pset(1, 1, 15.6); }));
  EXPECT_TRUE(illegal([&] { screen.setPalette(6, 64, 0, 0); }));
  EXPECT_TRUE(illegal([&] { screen.tab(0); }));
  // Ties go to the even neighbour.
  screen.locate(1.5, 80.5);
  EXPECT_EQ(cursor(), std::make_pair(2, 80));
  screen.color(6.5);
  EXPECT_EQ(screen.textAttribute(), 6);
  screen.color(0.5);
  EXPECT_EQ(screen.textAttribute(), 0);
}

TEST_F(ScreenTest, CoordinatesRoundHalfToEven) {
  screen.pset(0.5L, 0.5L, 1);
  screen.pset(1.5L, 2.5L, 2);
  screen.pset(3.4999L, 3.5001L, 3);
  EXPECT_EQ(pixel(0, 0), 1);
  EXPECT_EQ(pixel(2, 2), 2);
  EXPECT_EQ(pixel(3, 4), 3);
}

TEST_F(ScreenTest, HugeAndNonFiniteCoordinatesAreClipped) {
  screen.line(-1e30L, 100, 1e30L, 100, 7);
  for (int x = 0; x < kScreenWidth; ++x) ASSERT_EQ(pixel(x, 100), 7) << x;
  EXPECT_EQ(count(7), kScreenWidth);

  screen.line(200, -kInf, 200, 10, 9);
  screen.line(kNaN, 0, 10, 10, 9);
  screen.pset(kInf, 5, 9);
  screen.pset(5, kNaN, 9);
  screen.fillBox(0, 0, kNaN, 10, 9);
  screen.circle(kInf, 10, 5, 9);
  screen.circle(10, 10, kNaN, 9);
  screen.paint(kNaN, 10, 9);
  EXPECT_EQ(count(9), 0);

  screen.fillBox(-1e30L, 1e30L, 1e30L, 470, 2);
  EXPECT_EQ(count(2), kScreenWidth * 10);

  // A diagonal from far outside crosses the screen at the same pixels as its near part.
  screen.open();
  screen.line(-1e6L, -1e6L, 1e6L, 1e6L, 3);
  for (int i = 0; i < kScreenHeight; ++i) ASSERT_EQ(pixel(i, i), 3) << i;
  EXPECT_EQ(count(3), kScreenHeight);

  // A circle of radius 1e6 whose top passes through the middle of the screen.
  screen.open();
  screen.circle(320, 240 + 1e6L, 1e6L, 4);
  EXPECT_EQ(pixel(320, 240), 4);
  EXPECT_GT(count(4), 600);
  screen.circle(320, 240, 1e30L, 5);
  screen.circle(1e30L, 1e30L, 3, 5);
  EXPECT_EQ(count(5), 0);
  screen.pset(-1, 0, 5);
  screen.pset(640, 0, 5);
  screen.pset(0, 480, 5);
  EXPECT_EQ(count(5), 0);
}

// Shapes reaching far beyond the screen are clipped before they are walked: walking their whole
// length would never end. Each draws what a shape over its on-screen part draws, and never more
// than a few pixels a row or column.
TEST_F(ScreenTest, HugeShapesDrawOnlyTheirOnScreenPart) {
  constexpr long double kFar = 0x1p62L;  // exact in extended precision, with the screen's pixels added
  struct Case {
    const char* what;
    void (*huge)(Screen&);
    void (*near)(Screen&);
  };
  const Case cases[] = {
      {"a line passing far above", [](Screen& s) { s.line(-1e30L, -3e29L, 1e30L, 5e29L, 1); }, [](Screen&) {}},
      {"a box around the screen", [](Screen& s) { s.box(-1e30L, -1e30L, 1e30L, 1e30L, 1); }, [](Screen&) {}},
      {"a box across the screen", [](Screen& s) { s.box(-1e30L, 10, 1e30L, 20, 1); },
       [](Screen& s) {
         s.line(0, 10, 639, 10, 1);
         s.line(0, 20, 639, 20, 1);
       }},
      {"a line of slope one half through the corner", [](Screen& s) { s.line(-kFar, -kFar / 2, kFar, kFar / 2, 1); },
       [](Screen& s) { s.line(-2, -1, 958, 479, 1); }},
      {"a steep line of slope two through the corner", [](Screen& s) { s.line(-kFar / 2, -kFar, kFar / 2, kFar, 1); },
       [](Screen& s) { s.line(-1, -2, 319, 638, 1); }},
  };
  for (const Case& c : cases) {
    Screen huge;
    Screen near;
    huge.open();
    near.open();
    c.huge(huge);
    c.near(near);
    EXPECT_TRUE(testing::samePixels(near.framebuffer(), huge.framebuffer())) << c.what;
  }

  // A steep line from far above to far below: one pixel in each row, in column 0 or 1.
  screen.line(0, -1e30L, 1, 1e30L, 2);
  for (int y = 0; y < kScreenHeight; ++y) ASSERT_EQ((pixel(0, y) == 2) + (pixel(1, y) == 2), 1) << y;
  EXPECT_EQ(count(2), kScreenHeight);
  // A circle of radius 1e30 whose top touches row 0: that row, and at most two pixels more a
  // column and a row.
  screen.open();
  screen.circle(320, 1e30L, 1e30L, 4);
  for (int x = 0; x < kScreenWidth; ++x) ASSERT_EQ(pixel(x, 0), 4) << x;
  EXPECT_LE(count(4), kScreenWidth + 2 * (kScreenWidth + kScreenHeight));
}

TEST_F(ScreenTest, LinesIncludeBothEndsInEitherDirection) {
  screen.line(10, 20, 14, 22, 6);
  Screen reverse;
  reverse.open();
  reverse.line(14, 22, 10, 20, 6);
  EXPECT_TRUE(testing::samePixels(reverse.framebuffer(), screen.framebuffer()));
  EXPECT_EQ(pixel(10, 20), 6);
  EXPECT_EQ(pixel(14, 22), 6);
  EXPECT_EQ(count(6), 5);
  screen.box(100, 100, 103, 102, 1);
  EXPECT_EQ(count(1), 10);
  screen.fillBox(203, 202, 200, 200, 2);
  EXPECT_EQ(count(2), 12);
}

TEST_F(ScreenTest, PaintInsideACircleFillsTheDiscOnly) {
  screen.fillBox(0, 0, 639, 479, 0);
  screen.pset(100, 100, 3);  // other attributes inside are painted over
  screen.pset(200, 200, 3);  // outside stays
  screen.circle(100, 100, 20, 15);
  const int outline = count(15);
  screen.paint(100, 100, 15);
  EXPECT_EQ(pixel(100, 100), 15);
  EXPECT_EQ(pixel(100, 80), 15);
  EXPECT_EQ(pixel(100, 79), 0);
  EXPECT_EQ(pixel(121, 100), 0);
  EXPECT_EQ(pixel(200, 200), 3);
  // Every filled pixel lies in the disc, and the disc is filled.
  for (int y = 0; y < kScreenHeight; ++y) {
    for (int x = 0; x < kScreenWidth; ++x) {
      const double d = std::hypot(x - 100, y - 100);
      if (d < 19.5) {
        ASSERT_EQ(pixel(x, y), 15) << x << "," << y;
      }
      if (d > 20.5) {
        ASSERT_NE(pixel(x, y), 15) << x << "," << y;
      }
    }
  }
  EXPECT_GT(count(15), outline);
  // From a pixel of the border attribute nothing happens; the whole screen fills without a border.
  screen.paint(100, 100, 15);
  screen.open();
  screen.paint(5, 5, 2);
  EXPECT_EQ(count(2), kScreenWidth * kScreenHeight);
}

TEST_F(ScreenTest, SetPaletteRecoloursTheAttribute) {
  screen.pset(1, 1, 6);
  screen.setPalette(6, 42, 42, 0);
  EXPECT_EQ(screen.framebuffer().palette[6], (Rgb6{42, 42, 0}));
  EXPECT_EQ(pixel(1, 1), 6);
}

}  // namespace
}  // namespace pelmorvian
