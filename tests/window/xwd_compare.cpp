// Compares a window captured by xwd with a headless palette screenshot, pixel for pixel:
//   xwd_compare [--scale N] [--offset X Y] WINDOW.xwd HEADLESS.png
// With a scale each screenshot pixel is an N x N block at the offset, and the rest is black.
#include <array>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "backends/output/png_io.h"
#include "support/read_file.h"

namespace {

// Decodes the dump's big-endian header, works out where the pixels start, then walks the window
// pixel by pixel, comparing each with the palette colour of the picture pixel whose block covers
// it, or with black outside the picture. The header checks in main come first, since be32 does no
// bounds check and the pixel loop relies on the offsets they accept. The exit code is 0 when all
// pixels match, 1 when the size or a pixel differs, and 2 for bad usage or unusable input.
std::uint32_t be32(const std::vector<unsigned char>& d, std::size_t at) {
  return (std::uint32_t{d[at]} << 24) | (std::uint32_t{d[at + 1]} << 16) | (std::uint32_t{d[at + 2]} << 8) | d[at + 3];
}

// Counts the zero bits below the mask's lowest set bit: 0xff0000 gives 16. A zero mask gives 0,
// where the loop would otherwise never end.
int shiftOf(std::uint32_t mask) {
  int s = 0;
  while (mask != 0 && (mask & 1) == 0) {
    mask >>= 1;
    ++s;
  }
  return s;
}

}  // namespace

int main(int argc, char** argv) {
  std::uint32_t scale = 1, offsetX = 0, offsetY = 0;
  std::vector<std::string> files;
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    if (a == "--scale" && i + 1 < argc) {
      scale = static_cast<std::uint32_t>(std::stoul(argv[++i]));
    } else if (a == "--offset" && i + 2 < argc) {
      offsetX = static_cast<std::uint32_t>(std::stoul(argv[++i]));
      offsetY = static_cast<std::uint32_t>(std::stoul(argv[++i]));
    } else {
      files.push_back(a);
    }
  }
  if (files.size() != 2 || scale == 0) {
    std::fprintf(stderr, "usage: xwd_compare [--scale N] [--offset X Y] WINDOW.xwd HEADLESS.png\n");
    return 2;
  }
  const std::string capture = pelmorvian::testing::readFile(files[0]).value_or("");
  const std::vector<unsigned char> d(capture.begin(), capture.end());
  const auto png = pelmorvian::readPalettePng(files[1]);
  // The fixed part of an xwd header is 100 bytes, which covers each field read below. A file that
  // could not be read arrives here as empty and is refused too.
  if (d.size() < 100 || !png) {
    std::fprintf(stderr, "xwd_compare: cannot read the inputs\n");
    return 2;
  }
  const std::uint32_t headerSize = be32(d, 0), format = be32(d, 8), width = be32(d, 16), height = be32(d, 20);
  const std::uint32_t byteOrder = be32(d, 28), bitsPerPixel = be32(d, 44), bytesPerLine = be32(d, 48);
  const std::uint32_t red = be32(d, 56), green = be32(d, 60), blue = be32(d, 64), colours = be32(d, 76);
  if (format != 2 || bitsPerPixel != 32) {
    std::fprintf(stderr, "xwd_compare: expected a 32-bit ZPixmap\n");
    return 2;
  }
  const auto pictureWidth = static_cast<std::uint32_t>(png->width) * scale;
  const auto pictureHeight = static_cast<std::uint32_t>(png->height) * scale;
  const bool exact = scale == 1 && offsetX == 0 && offsetY == 0;
  // At scale 1 and offset 0,0 the sizes must be equal; otherwise the window may be larger, its
  // margin being checked as black. A 640x480 picture at scale 2 and offset 10,0 needs at least
  // 1290x960.
  if ((exact && (width != pictureWidth || height != pictureHeight)) || width < offsetX + pictureWidth ||
      height < offsetY + pictureHeight) {
    std::fprintf(stderr, "xwd_compare: window is %ux%u, picture %ux%u at %u,%u\n", width, height, pictureWidth,
                 pictureHeight, offsetX, offsetY);
    return 1;
  }
  // The pixels follow the header and a colour map of 12 bytes an entry: a 107-byte header with 256
  // colours puts them at 107 + 3072 = 3179.
  const std::size_t data = headerSize + std::size_t{colours} * 12;
  if (d.size() < data + std::size_t{bytesPerLine} * height) {
    std::fprintf(stderr, "xwd_compare: the capture is truncated\n");
    return 2;
  }
  long mismatches = 0;
  for (std::uint32_t y = 0; y < height; ++y) {
    for (std::uint32_t x = 0; x < width; ++x) {
      const std::size_t at = data + std::size_t{y} * bytesPerLine + std::size_t{x} * 4;
      // Unlike the header, pixels follow the dump's own byte order, where 0 is least significant
      // first: bytes 10 20 30 00 then make 0x00302010.
      const std::uint32_t v = byteOrder == 0 ? (std::uint32_t{d[at]} | (std::uint32_t{d[at + 1]} << 8) |
                                                (std::uint32_t{d[at + 2]} << 16) | (std::uint32_t{d[at + 3]} << 24))
                                             : be32(d, at);
      const unsigned r = (v & red) >> shiftOf(red), g = (v & green) >> shiftOf(green), b = (v & blue) >> shiftOf(blue);
      const bool inside = x >= offsetX && y >= offsetY && x < offsetX + pictureWidth && y < offsetY + pictureHeight;
      const std::array<std::uint8_t, 3> black{0, 0, 0};
      // Integer division maps a whole block to one picture pixel: at scale 2 and offset 10,
      // columns 14 and 15 both give 2.
      const auto& want =
          inside ? png->palette[png->pixels[std::size_t{(y - offsetY) / scale} * static_cast<std::size_t>(png->width) +
                                            (x - offsetX) / scale]]
                 : black;
      if (r != want[0] || g != want[1] || b != want[2]) {
        if (mismatches < 5) {
          std::fprintf(stderr, "pixel %u,%u: window %u,%u,%u, screenshot %u,%u,%u\n", x, y, r, g, b, want[0], want[1],
                       want[2]);
        }
        ++mismatches;
      }
    }
  }
  if (mismatches != 0) std::fprintf(stderr, "xwd_compare: %ld pixels differ\n", mismatches);
  return mismatches == 0 ? 0 : 1;
}
