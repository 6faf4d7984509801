// RGBA PNGs: what is written reads back exactly and as RGBA only; pixels not of the size write nothing.
#include "backends/output/png_io.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace pelmorvian {
namespace {

namespace fs = std::filesystem;

// Round trips through real files: a test writes a picture into a temporary folder, reads it back
// and compares sizes and bytes. The fixture makes the folder before each test and removes it with
// its contents afterwards, so no test sees another's files. The pixels come from one generator,
// which gives the same bytes for the same size.
class RgbaPngTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir = fs::temp_directory_path() / ("pelmorvian-png-test-" + std::to_string(::getpid()));
    fs::create_directories(dir);
  }
  void TearDown() override { fs::remove_all(dir); }
  std::string path(const char* name) const { return (dir / name).string(); }
  fs::path dir;
};

// Every channel varies on its own, alpha from transparent to opaque with colour under it.
std::vector<std::uint8_t> pattern(int width, int height) {
  std::vector<std::uint8_t> rgba;
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      rgba.push_back(static_cast<std::uint8_t>(x * 37 + y));
      rgba.push_back(static_cast<std::uint8_t>(y * 53 + 7));
      rgba.push_back(static_cast<std::uint8_t>((x ^ y) * 11));
      // Alpha follows the diagonals: x + y = 0 gives 0, x + y = 1 gives 255, and the pixel at (2,
      // 0) gets 2 * 5 + 0 = 10. The cast keeps the low eight bits.
      rgba.push_back(static_cast<std::uint8_t>((x + y) % 3 == 0 ? 0 : (x + y) % 3 == 1 ? 255 : x * 5 + y));
    }
  }
  return rgba;
}

TEST_F(RgbaPngTest, WhatIsWrittenReadsBackExactlyAtEverySize) {
  for (const auto& [width, height] : std::vector<std::pair<int, int>>{{1, 1}, {3, 2}, {2, 5}, {64, 64}, {257, 3}}) {
    SCOPED_TRACE(std::to_string(width) + "x" + std::to_string(height));
    const std::vector<std::uint8_t> rgba = pattern(width, height);
    ASSERT_EQ(writeRgbaPng(path("p.png"), width, height, rgba).error(), "");
    const std::optional<RgbaPicture> back = readRgbaPng(path("p.png"));
    ASSERT_TRUE(back.has_value());
    EXPECT_EQ(back->width, width);
    EXPECT_EQ(back->height, height);
    EXPECT_EQ(back->rgba, rgba);
  }
}

TEST_F(RgbaPngTest, RgbaAndPaletteFilesAreNotTakenForEachOther) {
  ASSERT_EQ(writeRgbaPng(path("rgba.png"), 2, 2, pattern(2, 2)).error(), "");
  Framebuffer fb;
  // The palette entry's 63 comes back as 255 from the file, while the pixel's index 1 comes back
  // unchanged.
  fb.palette[1] = {63, 0, 0};
  fb.pixels[5] = 1;
  ASSERT_EQ(writeScreenshot(path("screen.png"), fb).error(), "");
  EXPECT_FALSE(readPalettePng(path("rgba.png")).has_value());
  EXPECT_FALSE(readRgbaPng(path("screen.png")).has_value());
  const std::optional<PaletteImage> screen = readPalettePng(path("screen.png"));
  ASSERT_TRUE(screen.has_value());
  EXPECT_EQ(screen->pixels[5], 1);
  EXPECT_EQ(screen->palette[1], (std::array<std::uint8_t, 3>{255, 0, 0}));
}

TEST_F(RgbaPngTest, PixelsThatDoNotFitTheSizeWriteNothing) {
  struct Case {
    int width, height;
    std::size_t bytes;
  };
  // A 2x2 picture takes 2 * 2 * 4 = 16 bytes, so 15 and 17 miss by one byte; 20 and 28 miss 24 by
  // one pixel. For -1 by -1 the product is 4 and matches the byte count, so only a check of the
  // sides themselves can refuse it, as with 0 by 0 and no bytes.
  for (const Case& c : {Case{0, 0, 0}, Case{0, 4, 0}, Case{-1, -1, 4}, Case{2, 2, 15}, Case{2, 2, 17}, Case{3, 2, 20},
                        Case{2, 3, 28}}) {
    SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height) + " with " + std::to_string(c.bytes));
    const std::vector<std::uint8_t> rgba(c.bytes, 9);
    EXPECT_EQ(writeRgbaPng(path("bad.png"), c.width, c.height, rgba).error(), path("bad.png") + ": Invalid argument");
    EXPECT_FALSE(fs::exists(path("bad.png")));
  }
}

}  // namespace
}  // namespace pelmorvian
