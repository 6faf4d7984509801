// One long session through every command against a golden screenshot, so any change to any
// pixel shows. On a mismatch the picture drawn now is left beside the test for inspection.
#include <gtest/gtest.h>

#include <filesystem>

#include "backends/output/png_io.h"
#include "support/pixel_diff.h"
#include "support/read_file.h"
#include "support/session.h"

namespace pelmorvian {
namespace {

using testing::Session;

std::string fixturePath(const char* name) { return std::string(PELMORVIAN_FIXTURES) + "/" + name; }

TEST(GoldenTest, AFullSessionDrawsTheGoldenScreen) {
  const auto keys = testing::readFile(fixturePath("full_session.keys"));
  ASSERT_TRUE(keys.has_value()) << fixturePath("full_session.keys");
  Session s(*keys);
  EXPECT_EQ(s.run(), 0);
  EXPECT_EQ(s.platform.inner().keysLeft(), 0u);

  const auto golden = readPalettePng(fixturePath("full_session.png"));
  ASSERT_TRUE(golden.has_value());
  ASSERT_EQ(golden->pixels.size(), s.fb().pixels.size());
  const ::testing::AssertionResult samePixels = testing::samePixels(golden->pixels, s.fb().pixels);
  bool samePalette = golden->palette.size() == 16;
  for (std::size_t a = 0; samePalette && a < 16; ++a) {
    const Rgb6 c = s.fb().palette[a];
    samePalette = golden->palette[a] == std::array<std::uint8_t, 3>{to8Bit(c.red), to8Bit(c.green), to8Bit(c.blue)};
  }
  if (!samePixels || !samePalette) {
    writeScreenshot("full_session.actual.png", s.fb()).error();
    ADD_FAILURE() << "against " << fixturePath("full_session.png") << ": " << (samePixels ? "" : samePixels.message())
                  << (samePixels || samePalette ? "" : ", and ") << (samePalette ? "" : "the palette differs")
                  << "; see full_session.actual.png";
  }

  // What the picture should show, independently of the golden file.
  const GrapherState& st = s.state();
  EXPECT_EQ(st.functions[1].type, FunctionType::kCos);
  EXPECT_EQ(st.functions[1].hShift, 60);
  EXPECT_EQ(st.functions[1].vShift, 0.5f);
  EXPECT_EQ(st.functions[2].type, FunctionType::kSin);
  EXPECT_EQ(st.colorSet, 5);
  EXPECT_EQ(st.density, 2);
  EXPECT_EQ(st.connection, 1);
  EXPECT_EQ(st.summation, 1);
  EXPECT_EQ(st.link, 1);
  EXPECT_EQ(st.currentFunction, 2);
  EXPECT_EQ(s.text(3, 3, 3), "COS");
  EXPECT_EQ(s.text(4, 3, 3), "SIN");
  EXPECT_EQ(s.attribute(3, 3), 5);
  EXPECT_EQ(s.text(18, 2, 3), " 2 ");
  EXPECT_EQ(s.text(20, 3, 3), "ON ");
  EXPECT_EQ(s.text(22, 3, 3), "ON ");
  EXPECT_EQ(s.text(23, 7, 3), "ON ");
  EXPECT_EQ(s.pixel(588, 422), 15);  // marker for set 5; the old ones were blanked
  EXPECT_EQ(s.pixel(528, 422), 0);
  EXPECT_EQ(s.pixel(508, 422), 0);
  EXPECT_EQ(s.pixel(337, 0), 8);     // the primary's guide at 360 - 0.3875 x 60
  EXPECT_EQ(s.tones().size(), 33u);  // 10 + 10 + 9 for the three set-ups, 2 + 2 for the edits
}

// The README's pictures are rendered from docs/keys; each must still be what the program draws
// (make pictures renders them again).
TEST(GoldenTest, TheDocumentedPicturesAreCurrent) {
  const std::filesystem::path docs(PELMORVIAN_DOCS);
  int pictures = 0;
  for (const auto& entry : std::filesystem::directory_iterator(docs / "keys")) {
    if (entry.path().extension() != ".keys") continue;
    ++pictures;
    const std::string name = entry.path().stem().string();
    const auto keys = testing::readFile(entry.path());
    ASSERT_TRUE(keys.has_value()) << entry.path();
    Session s(*keys);
    s.run();
    const auto png = readPalettePng((docs / "pictures" / (name + ".png")).string());
    ASSERT_TRUE(png.has_value()) << name << ": no picture; run make pictures";
    EXPECT_TRUE(testing::samePixels(png->pixels, s.fb().pixels))
        << "docs/pictures/" << name << ".png is stale; run make pictures";
  }
  EXPECT_EQ(pictures, 4);
}

}  // namespace
}  // namespace pelmorvian
