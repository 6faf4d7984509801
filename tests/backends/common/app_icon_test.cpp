// The painted icon: opaque inside its rounded corners, the scalable icon's shapes, one picture at any size.
#include "backends/common/app_icon.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "support/test_names.h"

namespace pelmorvian {
namespace {

using Rgba = std::array<int, 4>;

Rgba pixel(const RgbaImage& image, int x, int y) {
  const std::uint8_t* p = &image.rgba[(static_cast<std::size_t>(y) * image.size + x) * 4];
  return {p[0], p[1], p[2], p[3]};
}

class IconSizeTest : public ::testing::TestWithParam<int> {};

TEST_P(IconSizeTest, OpaqueButForItsRoundedCorners) {
  const int size = GetParam();
  const RgbaImage icon = paintAppIcon(size);
  ASSERT_EQ(icon.size, size);
  ASSERT_EQ(icon.rgba.size(), static_cast<std::size_t>(size) * size * 4);
  const double unit = 64.0 / size;
  int cornerAlpha = 0;
  for (int y = 0; y < size; ++y) {
    for (int x = 0; x < size; ++x) {
      // A pixel wholly outside the corners' 6-unit squares is wholly inside the icon.
      const double left = x * unit, right = (x + 1) * unit, top = y * unit, bottom = (y + 1) * unit;
      const bool inCorner = (left < 6 || right > 58) && (top < 6 || bottom > 58);
      if (!inCorner) {
        ASSERT_EQ(pixel(icon, x, y)[3], 255) << x << "," << y;
      }
    }
  }
  for (const auto& [x, y] : {std::pair{0, 0}, {size - 1, 0}, {0, size - 1}, {size - 1, size - 1}}) {
    cornerAlpha = std::max(cornerAlpha, pixel(icon, x, y)[3]);
  }
  // Beyond the curve of the corner nothing is drawn; a small icon's corner pixel reaches into it.
  if (size >= 64) {
    EXPECT_EQ(cornerAlpha, 0);
  } else {
    EXPECT_LT(cornerAlpha, 192);
  }
}

INSTANTIATE_TEST_SUITE_P(Sizes, IconSizeTest, ::testing::Values(16, 24, 32, 48, 64, 128, 256),
                         [](const ::testing::TestParamInfo<int>& p) { return "size" + std::to_string(p.param); });

struct ShapeCase {
  const char* what;
  double x, y;  // in the drawing's 64 units
  Rgba want;
};

constexpr Rgba kBlack{0, 0, 0, 255}, kBlue{85, 85, 255, 255}, kWhite{255, 255, 255, 255}, kCyan{85, 255, 255, 255};

class IconShapeTest : public ::testing::TestWithParam<ShapeCase> {};

TEST_P(IconShapeTest, At256Pixels) {
  const ShapeCase& c = GetParam();
  // 4 pixels a unit: the pixel whose top-left corner is the point.
  EXPECT_EQ(pixel(paintAppIcon(256), static_cast<int>(c.x * 4), static_cast<int>(c.y * 4)), c.want);
}

INSTANTIATE_TEST_SUITE_P(
    Shapes, IconShapeTest,
    ::testing::Values(ShapeCase{"frame left", 8, 30.5, kBlue}, ShapeCase{"frame bottom", 20, 56, kBlue},
                      ShapeCase{"frame corner mitred", 7.25, 56.5, kBlue},
                      ShapeCase{"frame top cut square", 8, 3.5, kBlack},
                      ShapeCase{"frame end cut square", 60.25, 56, kBlack}, ShapeCase{"x axis", 50, 29.5, kWhite},
                      ShapeCase{"y axis", 33.5, 50, kWhite}, ShapeCase{"y axis top cut square", 33.5, 3.5, kBlack},
                      ShapeCase{"wave crest", 15.25, 15.5, kCyan}, ShapeCase{"above the crest", 15.25, 13, kBlack},
                      ShapeCase{"wave trough", 27.75, 44.25, kCyan},
                      ShapeCase{"wave over the axes", 33.75, 29.75, kCyan}, ShapeCase{"wave end", 58.5, 30.75, kCyan},
                      ShapeCase{"background", 20, 45, kBlack}, ShapeCase{"margin", 2, 2, kBlack}),
    [](const ::testing::TestParamInfo<ShapeCase>& p) { return testing::testName(p.param.what); });

class IconScaleTest : public ::testing::TestWithParam<int> {};

// A smaller icon is the 256-pixel one averaged over blocks (colours weighted by their alpha), up
// to what sampling differs in: a shape drawn at the wrong place or size differs far more.
TEST_P(IconScaleTest, IsTheLargestScaledDown) {
  const int size = GetParam();
  const RgbaImage large = paintAppIcon(256), small = paintAppIcon(size);
  const int block = 256 / size;
  double total = 0;
  int worst = 0;
  for (int y = 0; y < size; ++y) {
    for (int x = 0; x < size; ++x) {
      std::array<double, 4> sum{};
      for (int dy = 0; dy < block; ++dy) {
        for (int dx = 0; dx < block; ++dx) {
          const Rgba p = pixel(large, x * block + dx, y * block + dy);
          for (std::size_t i = 0; i < 3; ++i) sum[i] += p[i] * p[3];
          sum[3] += p[3];
        }
      }
      const Rgba got = pixel(small, x, y);
      for (std::size_t i = 0; i < 4; ++i) {
        const double want = i == 3 ? sum[3] / (block * block) : (sum[3] > 0 ? sum[i] / sum[3] : 0);
        // Colour matters only as much as the pixel is seen.
        const double seen = i == 3 ? 1 : got[3] / 255.0;
        const int difference = static_cast<int>(std::lround(std::abs(got[i] - want) * seen));
        worst = std::max(worst, difference);
        total += difference;
      }
    }
  }
  EXPECT_LE(worst, 40);
  EXPECT_LE(total / (size * size * 4), 2.0);
}

INSTANTIATE_TEST_SUITE_P(Sizes, IconScaleTest, ::testing::Values(16, 32, 64, 128),
                         [](const ::testing::TestParamInfo<int>& p) { return "size" + std::to_string(p.param); });

}  // namespace
}  // namespace pelmorvian
