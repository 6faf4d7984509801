// The screen enlarged into a surface's pixels.
#include "backends/sdl/scaled_picture.h"

#include <algorithm>
#include <cstring>

namespace pelmorvian {
namespace {

// pitch counts bytes and may be larger than four times the width, so the step to row y is made on
// a byte pointer and only then turned back into pixels.
std::uint32_t* rowOf(const PixelTarget& target, int y) {
  return reinterpret_cast<std::uint32_t*>(reinterpret_cast<unsigned char*>(target.pixels) +
                                          static_cast<std::ptrdiff_t>(y) * target.pitch);
}

}  // namespace

PictureLayout layoutFor(int width, int height) {
  // Whole divisions, the tighter side deciding: with a 640 x 480 screen, 1300 x 1000 pixels give
  // min(2, 2) = 2 and offsets of 10 and 20. At 600 pixels wide the quotient is 0, the scale is
  // held at 1 and x becomes -20.
  const int scale = std::max(1, std::min(width / kScreenWidth, height / kScreenHeight));
  return {scale, (width - kScreenWidth * scale) / 2, (height - kScreenHeight * scale) / 2};
}

PixelRect changedArea(const Framebuffer& before, const Framebuffer& after) {
  // The bounds start inside out, so the first differing row sets them all; a bottom still at -1
  // means that no row differed.
  int top = kScreenHeight, bottom = -1, left = kScreenWidth, right = -1;
  for (int y = 0; y < kScreenHeight; ++y) {
    const std::uint8_t* a = &before.pixels[static_cast<std::size_t>(y) * kScreenWidth];
    const std::uint8_t* b = &after.pixels[static_cast<std::size_t>(y) * kScreenWidth];
    // Besides saving time, this guarantees a differing byte in the row, without which the two
    // unbounded scans below would run past its ends.
    if (std::memcmp(a, b, kScreenWidth) == 0) continue;
    top = std::min(top, y);
    bottom = y;
    int first = 0, last = kScreenWidth - 1;
    while (a[first] == b[first]) ++first;
    while (a[last] == b[last]) --last;
    left = std::min(left, first);
    right = std::max(right, last);
  }
  if (bottom < 0) return {};
  return {left, top, right - left + 1, bottom - top + 1};
}

PixelRect drawScaled(const Framebuffer& framebuffer, const std::array<std::uint32_t, kAttributes>& colours,
                     PixelRect area, const PictureLayout& layout, const PixelTarget& target) {
  // The area within the screen, then where it lands, cut to the target.
  const int ax0 = std::max(area.x, 0), ay0 = std::max(area.y, 0);
  const int ax1 = std::min(area.x + area.w, kScreenWidth), ay1 = std::min(area.y + area.h, kScreenHeight);
  const int s = layout.scale;
  // From here on the ends are exclusive. Cutting the start to 0 is what makes a negative layout
  // offset work: with layout.y -20 and scale 1, target row 0 shows screen row 20.
  const int x0 = std::max(layout.x + ax0 * s, 0), y0 = std::max(layout.y + ay0 * s, 0);
  const int x1 = std::min(layout.x + ax1 * s, target.width), y1 = std::min(layout.y + ay1 * s, target.height);
  if (ax0 >= ax1 || ay0 >= ay1 || x0 >= x1 || y0 >= y1) return {};
  const auto width = static_cast<std::size_t>(x1 - x0);
  for (int y = y0; y < y1;) {
    const int sourceY = (y - layout.y) / s;
    // At scale 3 and layout.y 10, rows 10 to 12 show screen row 0 and blockEnd is 13. A block cut
    // by the target's edge is just shorter.
    const int blockEnd = std::min(y1, layout.y + (sourceY + 1) * s);
    const std::uint8_t* source = &framebuffer.pixels[static_cast<std::size_t>(sourceY) * kScreenWidth];
    std::uint32_t* out = rowOf(target, y);
    // The first row of each block of rows is drawn, the others are copies of it.
    int sourceX = (x0 - layout.x) / s;
    for (int x = x0; x < x1; ++sourceX) {
      // The mask keeps the index inside colours whatever byte the pixel holds.
      const std::uint32_t colour = colours[source[sourceX] & (kAttributes - 1)];
      const int end = std::min(x1, layout.x + (sourceX + 1) * s);
      while (x < end) out[x++] = colour;
    }
    for (int copy = y + 1; copy < blockEnd; ++copy) {
      // Only the drawn span is copied, so target pixels left and right of it stay as they were.
      std::memcpy(rowOf(target, copy) + x0, out + x0, width * sizeof(std::uint32_t));
    }
    y = blockEnd;
  }
  return {x0, y0, x1 - x0, y1 - y0};
}

Borders bordersOf(const PictureLayout& layout, int width, int height) {
  const int x0 = std::clamp(layout.x, 0, width), y0 = std::clamp(layout.y, 0, height);
  const int x1 = std::clamp(layout.x + kScreenWidth * layout.scale, 0, width);
  const int y1 = std::clamp(layout.y + kScreenHeight * layout.scale, 0, height);
  Borders borders;
  // Top and bottom take the full width, left and right only the picture's own rows, so no two
  // overlap. In the 1300 x 1000 example that is two strips of 1300 x 20 and two of 10 x 960.
  const PixelRect candidates[] = {
      {0, 0, width, y0}, {0, y1, width, height - y1}, {0, y0, x0, y1 - y0}, {x1, y0, width - x1, y1 - y0}};
  for (const PixelRect& r : candidates) {
    if (!r.empty()) borders.rects[borders.count++] = r;
  }
  return borders;
}

}  // namespace pelmorvian
