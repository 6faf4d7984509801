// The window's picture arithmetic: layout, the changed area, the scaled drawing and its borders.
#include "backends/sdl/scaled_picture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "support/test_names.h"

namespace pelmorvian {
namespace {

// Checks the arithmetic that puts the 640x480 screen into a window of another size, with no window
// needed. The layout gives a whole scale and an offset, the changed area says which screen pixels
// to draw again, and the drawing turns that area into a block of target pixels. The borders fill
// what the picture leaves free. Tables of cases drive the first three, and the drawing and the
// borders are checked pixel by pixel against a plain calculation in the test.
struct LayoutCase {
  int width, height;
  PictureLayout want;
};

class LayoutTest : public ::testing::TestWithParam<LayoutCase> {};

TEST_P(LayoutTest, TheLargestWholeScaleThatFitsCentred) {
  const LayoutCase& c = GetParam();
  EXPECT_EQ(layoutFor(c.width, c.height), c.want);
}

// For 1300x1000 the scale is 2, the picture takes 1280x960, and half of the 20 and 40 left over
// gives the offset 10,20. Odd remainders round down: 639 gives 319. The scale does not go below 1,
// so at 300 wide the offset is (300 - 640) / 2 = -170 and the picture is cut off on both sides.
INSTANTIATE_TEST_SUITE_P(Sizes, LayoutTest,
                         ::testing::Values(LayoutCase{640, 480, {1, 0, 0}}, LayoutCase{1280, 960, {2, 0, 0}},
                                           LayoutCase{1300, 1000, {2, 10, 20}}, LayoutCase{1919, 1439, {2, 319, 239}},
                                           LayoutCase{2560, 1440, {3, 320, 0}}, LayoutCase{700, 2000, {1, 30, 760}},
                                           LayoutCase{300, 200, {1, -170, -140}}),
                         [](const ::testing::TestParamInfo<LayoutCase>& c) {
                           return std::to_string(c.param.width) + "x" + std::to_string(c.param.height);
                         });

Framebuffer patterned() {
  Framebuffer fb;
  // The row number is added because 7 * 640 is a multiple of 16: without it all rows would be
  // alike and a drawing from the wrong row could go unnoticed.
  for (std::size_t i = 0; i < fb.pixels.size(); ++i) fb.pixels[i] = static_cast<std::uint8_t>((i * 7 + i / 640) % 16);
  return fb;
}

struct ChangeCase {
  const char* name;
  std::vector<std::pair<int, int>> changed;  // x, y
  PixelRect want;
};

class ChangedAreaTest : public ::testing::TestWithParam<ChangeCase> {};

TEST_P(ChangedAreaTest, IsTheBoundingBoxOfTheChangedPixels) {
  const Framebuffer before = patterned();
  Framebuffer after = before;
  for (const auto& [x, y] : GetParam().changed) {
    std::uint8_t& p = after.pixels[static_cast<std::size_t>(y) * kScreenWidth + static_cast<std::size_t>(x)];
    // One step on, modulo 16, differs from each old value and stays within the 16 that patterned()
    // uses.
    p = static_cast<std::uint8_t>((p + 1) % 16);
  }
  EXPECT_EQ(changedArea(before, after), GetParam().want);
}

// Widths count both ends: the diagonal spans x from 90 to 300, which is 211 columns, and y from
// 200 to 210, which is 11 rows.
INSTANTIATE_TEST_SUITE_P(
    Changes, ChangedAreaTest,
    ::testing::Values(ChangeCase{"nothing", {}, {}}, ChangeCase{"one pixel", {{5, 7}}, {5, 7, 1, 1}},
                      ChangeCase{"the first and last pixels", {{0, 0}, {639, 479}}, {0, 0, 640, 480}},
                      ChangeCase{"two in a row", {{20, 3}, {10, 3}}, {10, 3, 11, 1}},
                      ChangeCase{"a diagonal", {{100, 200}, {90, 210}, {300, 205}}, {90, 200, 211, 11}}),
    [](const ::testing::TestParamInfo<ChangeCase>& c) { return testing::testName(c.param.name); });

struct DrawCase {
  const char* name;
  int width, height;  // of the target
  PixelRect area;
  PictureLayout layout;
};

class DrawScaledTest : public ::testing::TestWithParam<DrawCase> {};

// Every target pixel in the area's blocks has its screen pixel's colour; every other pixel,
// including the padding at the end of each row, is untouched; the rectangle returned is the one
// written.
TEST_P(DrawScaledTest, WritesTheAreaScaledAndNothingElse) {
  const DrawCase& c = GetParam();
  const Framebuffer fb = patterned();
  std::array<std::uint32_t, kAttributes> colours{};
  // Each attribute has its own top byte and all colours end in 05, so none can equal another or
  // kUntouched, which ends in EF.
  for (std::size_t a = 0; a < colours.size(); ++a) colours[a] = 0x01000000u * static_cast<std::uint32_t>(a + 1) + 5;
  constexpr std::uint32_t kUntouched = 0xDEADBEEF;
  // Rows are three pixels longer than the target is wide, so code that takes the width for the
  // pitch would slant the picture or write into the padding.
  const int pitchPixels = c.width + 3;
  std::vector<std::uint32_t> pixels(static_cast<std::size_t>(pitchPixels) * static_cast<std::size_t>(c.height),
                                    kUntouched);
  const PixelRect written =
      drawScaled(fb, colours, c.area, c.layout, {pixels.data(), pitchPixels * 4, c.width, c.height});
  const int s = c.layout.scale;
  // The area's blocks within the target.
  const int x0 = std::max(0, c.layout.x + std::max(0, c.area.x) * s);
  const int y0 = std::max(0, c.layout.y + std::max(0, c.area.y) * s);
  // The area is cut to the screen before scaling and to the target after it. An area of 100x100 at
  // 600,470 ends at 640,480 on a target of that size, which leaves 40x10.
  const int x1 = std::min(c.width, c.layout.x + std::min(kScreenWidth, c.area.x + c.area.w) * s);
  const int y1 = std::min(c.height, c.layout.y + std::min(kScreenHeight, c.area.y + c.area.h) * s);
  // Edges that cross mean nothing is visible: the area 0 to 100 shifted by -170 ends at -70, left
  // of the target, and the empty rectangle is expected.
  const PixelRect want = x0 < x1 && y0 < y1 ? PixelRect{x0, y0, x1 - x0, y1 - y0} : PixelRect{};
  EXPECT_EQ(written, want);
  long wrong = 0;
  for (int y = 0; y < c.height; ++y) {
    for (int x = 0; x < pitchPixels; ++x) {
      const std::uint32_t got = pixels[static_cast<std::size_t>(y) * pitchPixels + static_cast<std::size_t>(x)];
      const bool inside = x >= want.x && x < want.x + want.w && y >= want.y && y < want.y + want.h;
      // The screen pixel is looked up only inside the rectangle, as elsewhere the coordinates
      // could fall outside the framebuffer.
      const std::uint32_t expected = inside ? colours[fb.at((x - c.layout.x) / s, (y - c.layout.y) / s)] : kUntouched;
      // The count goes up for each wrong pixel but only the first three are reported, so a shifted
      // picture does not flood the output.
      if (got != expected && wrong++ < 3) ADD_FAILURE() << "pixel " << x << "," << y;
    }
  }
  EXPECT_EQ(wrong, 0);
}

INSTANTIATE_TEST_SUITE_P(
    Areas, DrawScaledTest,
    ::testing::Values(DrawCase{"whole screen at scale 1", 640, 480, {0, 0, 640, 480}, {1, 0, 0}},
                      DrawCase{"whole screen at scale 3 centred", 1930, 1450, {0, 0, 640, 480}, {3, 5, 5}},
                      DrawCase{"one pixel at scale 2", 1300, 1000, {17, 33, 1, 1}, {2, 10, 20}},
                      DrawCase{"a band at scale 3", 1920, 1440, {100, 200, 300, 7}, {3, 0, 0}},
                      DrawCase{"the last column and row", 1280, 960, {639, 0, 1, 480}, {2, 0, 0}},
                      DrawCase{"a target smaller than the screen", 300, 200, {0, 0, 640, 480}, {1, -170, -140}},
                      DrawCase{"an area beyond the screen", 640, 480, {600, 470, 100, 100}, {1, 0, 0}},
                      DrawCase{"an area outside a small target", 300, 200, {0, 0, 100, 100}, {1, -170, -140}},
                      DrawCase{"an empty area", 640, 480, {10, 10, 0, 5}, {1, 0, 0}}),
    [](const ::testing::TestParamInfo<DrawCase>& c) { return testing::testName(c.param.name); });

// The borders and the picture cover the target, each pixel once.
TEST(BordersTest, AndThePictureCoverTheTargetOnce) {
  // The sizes include an exact fit, odd remainders that make opposite borders unequal (1919 leaves
  // 319 columns on the left and 320 on the right) and a window smaller than the picture.
  for (const auto& [width, height] : std::vector<std::pair<int, int>>{
           {640, 480}, {1300, 1000}, {1919, 1439}, {2560, 1440}, {700, 2000}, {300, 200}}) {
    const PictureLayout layout = layoutFor(width, height);
    const Borders borders = bordersOf(layout, width, height);
    std::vector<int> cover(static_cast<std::size_t>(width) * static_cast<std::size_t>(height));
    // Clipped to the target, since the picture starts at a negative offset in a window smaller
    // than the screen.
    const auto paint = [&](int x0, int y0, int x1, int y1) {
      for (int y = std::max(0, y0); y < std::min(height, y1); ++y) {
        for (int x = std::max(0, x0); x < std::min(width, x1); ++x) ++cover[static_cast<std::size_t>(y) * width + x];
      }
    };
    paint(layout.x, layout.y, layout.x + kScreenWidth * layout.scale, layout.y + kScreenHeight * layout.scale);
    for (std::size_t i = 0; i < borders.count; ++i) {
      const PixelRect& r = borders.rects[i];
      EXPECT_FALSE(r.empty());
      paint(r.x, r.y, r.x + r.w, r.y + r.h);
    }
    long wrong = 0;
    // Counting anything but 1 finds both a gap, with 0, and an overlap, with 2 or more.
    for (const int n : cover) wrong += n != 1;
    EXPECT_EQ(wrong, 0) << width << "x" << height;
  }
}

}  // namespace
}  // namespace pelmorvian
