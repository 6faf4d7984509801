// 8-bit palette PNGs of the framebuffer: pixel values are attribute numbers.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "console/framebuffer.h"

namespace pelmorvian {

// Writes the framebuffer with its 16 current colours, whole or not at all (writeFileAtomically);
// returns "" or "PATH: reason".
std::string writeScreenshot(const std::string& path, const Framebuffer& fb);

struct PaletteImage {
  int width = 0;
  int height = 0;
  std::vector<std::uint8_t> pixels;                  // palette indices, row by row
  std::vector<std::array<std::uint8_t, 3>> palette;  // 8-bit RGB
};

// Reads an 8-bit palette PNG; nothing when the file is missing or of another kind.
std::optional<PaletteImage> readPalettePng(const std::string& path);

}  // namespace pelmorvian
