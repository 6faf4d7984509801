// Cell recognition against the font.
#include "backends/output/screen_text.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstdint>
#include <cstring>

#include "console/cp437.h"
#include "console/font.h"

namespace pelmorvian {
namespace {

// A cell's ink as two words of eight rows each, compared as numbers rather than byte by byte.
struct Bitmap {
  std::uint64_t top = 0;
  std::uint64_t bottom = 0;
  friend constexpr bool operator==(const Bitmap&, const Bitmap&) = default;
  friend constexpr bool operator<(const Bitmap& a, const Bitmap& b) {
    return a.top != b.top ? a.top < b.top : a.bottom < b.bottom;
  }
};

struct Glyph {
  Bitmap ink;
  std::uint8_t code = 0;
};

// The font's glyphs that have any ink, in order of their bitmaps; of glyphs alike the lowest code.
// Returns how many. Once, 256 at most: an insertion keeps the code small, and equal inks stay in
// the order of their codes.
[[gnu::noinline]] std::size_t sortGlyphs(std::array<Glyph, 256>& t) noexcept {
  static_assert(std::endian::native == std::endian::little, "a cell's rows are read as little-endian words");
  std::size_t n = 0;
  for (std::size_t code = 0; code < t.size(); ++code) {
    Glyph g{{}, static_cast<std::uint8_t>(code)};
    // Row r of the cell is byte r of the word: as glyphAt puts it there.
    std::memcpy(&g.ink.top, &kFont8x16[code * kCellHeight], sizeof g.ink.top);
    std::memcpy(&g.ink.bottom, &kFont8x16[code * kCellHeight + 8], sizeof g.ink.bottom);
    if (g.ink == Bitmap{}) continue;
    std::size_t i = n++;
    for (; i > 0 && g.ink < t[i - 1].ink; --i) t[i] = t[i - 1];
    t[i] = g;
  }
  return n;
}

// Made without allocating, so that reading a cell never can fail.
const std::array<Glyph, 256>& glyphs(std::size_t& count) noexcept {
  static std::array<Glyph, 256> table;
  static const std::size_t n = sortGlyphs(table);
  count = n;
  return table;
}

}  // namespace

CellGlyph glyphAt(const Framebuffer& fb, int row, int column) noexcept {
  const std::size_t x0 = static_cast<std::size_t>(column - 1) * kCellWidth;
  const std::size_t y0 = static_cast<std::size_t>(row - 1) * kCellHeight;
  std::uint8_t ink = 0;
  Bitmap b;
  for (int dy = 0; dy < kCellHeight; ++dy) {
    // A row of a cell is eight bytes: one load tells a blank row, as most are.
    const std::uint8_t* p = fb.pixels.data() + (y0 + static_cast<std::size_t>(dy)) * kScreenWidth + x0;
    std::uint64_t word = 0;
    std::memcpy(&word, p, sizeof word);
    if (word == 0) continue;
    std::uint64_t bits = 0;
    for (int dx = 0; dx < kCellWidth; ++dx) {
      const std::uint8_t a = p[dx];
      if (a == 0) continue;
      if (ink != 0 && a != ink) return {CellGlyph::Kind::kOther};
      ink = a;
      bits |= 0x80u >> dx;
    }
    (dy < 8 ? b.top : b.bottom) |= bits << (8 * (dy % 8));
  }
  if (ink == 0) return {};
  std::size_t n = 0;
  const std::array<Glyph, 256>& table = glyphs(n);
  const auto end = table.begin() + static_cast<std::ptrdiff_t>(n);
  const auto it = std::lower_bound(table.begin(), end, b, [](const Glyph& g, const Bitmap& v) { return g.ink < v; });
  if (it == end || it->ink != b) return {CellGlyph::Kind::kOther};
  return {CellGlyph::Kind::kGlyph, it->code, ink};
}

CellReading readCell(const Framebuffer& fb, int row, int column) {
  const CellGlyph g = glyphAt(fb, row, column);
  switch (g.kind) {
    case CellGlyph::Kind::kBlank:
      return {" ", 0};
    case CellGlyph::Kind::kOther:
      break;
    case CellGlyph::Kind::kGlyph:
      return {cp437::toUtf8(g.code), g.attribute};
  }
  return {"¤", -1};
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
