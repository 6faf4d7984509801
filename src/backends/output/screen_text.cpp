// Cell recognition against the font.
#include "backends/output/screen_text.h"

#include <cstdint>
#include <map>
#include <utility>

#include "console/cp437.h"
#include "console/font.h"

namespace pelmorvian {
namespace {

// A cell's ink as two words of eight rows each, compared as numbers rather than byte by byte.
using Bitmap = std::pair<std::uint64_t, std::uint64_t>;

void setInk(Bitmap& b, int row, std::uint8_t bits) {
  std::uint64_t& word = row < 8 ? b.first : b.second;
  word |= std::uint64_t{bits} << (8 * (row % 8));
}

// Lowest code for each distinct glyph that has any ink.
const std::map<Bitmap, std::uint8_t>& glyphCodes() {
  static const std::map<Bitmap, std::uint8_t> codes = [] {
    std::map<Bitmap, std::uint8_t> m;
    for (int code = 0; code < 256; ++code) {
      Bitmap b{};
      for (int r = 0; r < kCellHeight; ++r) {
        setInk(b, r, kFont8x16[static_cast<std::size_t>(code) * kCellHeight + static_cast<std::size_t>(r)]);
      }
      if (b != Bitmap{}) m.emplace(b, static_cast<std::uint8_t>(code));
    }
    return m;
  }();
  return codes;
}

}  // namespace

CellReading readCell(const Framebuffer& fb, int row, int column) {
  const int x0 = (column - 1) * kCellWidth, y0 = (row - 1) * kCellHeight;
  int ink = 0;
  Bitmap b{};
  for (int dy = 0; dy < kCellHeight; ++dy) {
    std::uint8_t bits = 0;
    for (int dx = 0; dx < kCellWidth; ++dx) {
      const int a = fb.at(x0 + dx, y0 + dy);
      if (a == 0) continue;
      if (ink != 0 && a != ink) return {"¤", -1};
      ink = a;
      bits |= static_cast<std::uint8_t>(0x80 >> dx);
    }
    setInk(b, dy, bits);
  }
  if (ink == 0) return {" ", 0};
  const auto& codes = glyphCodes();
  const auto it = codes.find(b);
  if (it == codes.end()) return {"¤", -1};
  return {cp437::toUtf8(it->second), ink};
}

std::string screenText(const Framebuffer& fb) {
  std::string chars, attributes;
  for (int row = 1; row <= kTextRows; ++row) {
    for (int column = 1; column <= kTextColumns; ++column) {
      const CellReading c = readCell(fb, row, column);
      chars += c.character;
      attributes += c.attribute < 0 ? '?' : "0123456789abcdef"[c.attribute];
    }
    chars += '\n';
    attributes += '\n';
  }
  return chars + "\n" + attributes;
}

}  // namespace pelmorvian
