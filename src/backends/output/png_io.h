// PNG files: palette screenshots of the framebuffer (pixels are attribute numbers) and RGBA pictures.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "console/framebuffer.h"
#include "console/result.h"

namespace pelmorvian {

// Writes the framebuffer with its 16 current colours, whole or not at all (writeFileAtomically);
// fails with "PATH: reason".
Outcome writeScreenshot(const std::string& path, const Framebuffer& fb);

// Writes a width x height picture of 4 bytes a pixel, red, green, blue and alpha (not
// premultiplied), row by row; whole or not at all, as writeScreenshot.
Outcome writeRgbaPng(const std::string& path, int width, int height, std::span<const std::uint8_t> rgba);

struct PaletteImage {
  int width = 0;
  int height = 0;
  std::vector<std::uint8_t> pixels;                  // palette indices, row by row
  std::vector<std::array<std::uint8_t, 3>> palette;  // 8-bit RGB
};

// Reads an 8-bit palette PNG; nothing when the file is missing or of another kind.
std::optional<PaletteImage> readPalettePng(const std::string& path);

struct RgbaPicture {
  int width = 0;
  int height = 0;
  std::vector<std::uint8_t> rgba;  // 4 bytes a pixel, row by row
};

// Reads an 8-bit RGBA PNG; nothing when the file is missing or of another kind.
std::optional<RgbaPicture> readRgbaPng(const std::string& path);

}  // namespace pelmorvian
