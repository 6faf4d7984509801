// The screen enlarged by a whole factor into 32-bit pixels, and only where it changed.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

#include "console/framebuffer.h"

namespace pelmorvian {

struct PixelRect {
  int x = 0;
  int y = 0;
  int w = 0;
  int h = 0;
  bool empty() const { return w <= 0 || h <= 0; }
  friend bool operator==(const PixelRect&, const PixelRect&) = default;
};

// Where the screen goes in an area of this many pixels: the largest whole scale that fits (at
// least 1), centred. An area smaller than the screen gets scale 1 and a negative offset, which
// shows its middle.
struct PictureLayout {
  int scale = 1;
  int x = 0;
  int y = 0;
  friend bool operator==(const PictureLayout&, const PictureLayout&) = default;
};
PictureLayout layoutFor(int width, int height);

// The smallest rectangle of screen pixels holding every attribute that differs between the two;
// empty when none does.
PixelRect changedArea(const Framebuffer& before, const Framebuffer& after);

// 32-bit pixels of some surface, row by row, pitch bytes apart.
struct PixelTarget {
  std::uint32_t* pixels = nullptr;
  int pitch = 0;
  int width = 0;
  int height = 0;
};

// Writes the screen pixels of area, each as a scale x scale block of its colour at the layout,
// into target; what falls outside the target is left out. Returns the target pixels written.
PixelRect drawScaled(const Framebuffer& framebuffer, const std::array<std::uint32_t, kAttributes>& colours,
                     PixelRect area, const PictureLayout& layout, const PixelTarget& target);

// The target pixels the picture does not cover, as up to four rectangles (top, bottom, left,
// right), to be painted black; count says how many.
struct Borders {
  std::array<PixelRect, 4> rects{};
  std::size_t count = 0;
};
Borders bordersOf(const PictureLayout& layout, int width, int height);

}  // namespace pelmorvian
