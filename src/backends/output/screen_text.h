// The text grid read back from the pixels, for headless runs and tests.
#pragma once

#include <cstdint>
#include <string>

#include "console/framebuffer.h"

namespace pelmorvian {

// One cell: ' ' for a blank, the character of a single glyph over attribute 0, or
// "¤" for anything else (UTF-8), and its glyph attribute (0 blank, -1 for "¤").
struct CellReading {
  std::string character;
  int attribute = 0;
};

CellReading readCell(const Framebuffer& fb, int row, int column);

// The same without making a string: a blank, one glyph (its lowest code and its attribute), or
// anything else.
struct CellGlyph {
  enum class Kind : std::uint8_t { kBlank, kGlyph, kOther };
  Kind kind = Kind::kBlank;
  std::uint8_t code = 0;
  std::uint8_t attribute = 0;
};
CellGlyph glyphAt(const Framebuffer& fb, int row, int column) noexcept;

// 30 lines of 80 characters, an empty line, then 30 lines of 80 attribute hex digits.
std::string screenText(const Framebuffer& fb);

}  // namespace pelmorvian
