// libpng glue: one encoder and one reader for every kind of picture the program writes.
#include "backends/output/png_io.h"

#include <png.h>
#include <zlib.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>
#include <new>
#include <utility>

#include "backends/output/atomic_file.h"

namespace pelmorvian {
namespace {

struct FileCloser {
  void operator()(std::FILE* f) const { std::fclose(f); }
};
using File = std::unique_ptr<std::FILE, FileCloser>;

// libpng's reports are kept here instead of printed, so that a failure makes one message.
struct PngMessages {
  char error[160] = "";
};

void onPngError(png_structp png, png_const_charp message) {
  auto* messages = static_cast<PngMessages*>(png_get_error_ptr(png));
  std::snprintf(messages->error, sizeof messages->error, "%s", message);
  png_longjmp(png, 1);
}

// A warning changes nothing in what is written or read.
void onPngWarning(png_structp, png_const_charp) {}

// The encoded bytes go to a string: the file itself is written whole, elsewhere.
void appendPngBytes(png_structp png, png_bytep data, std::size_t length) {
  bool appended = true;
  try {
    static_cast<std::string*>(png_get_io_ptr(png))->append(reinterpret_cast<const char*>(data), length);
  } catch (const std::bad_alloc&) {
    appended = false;
  }
  // Outside the handler: png_error does not return.
  if (!appended) png_error(png, "out of memory");
}

void flushPngBytes(png_structp) {}

// A picture to encode: its size, kind and rows.
struct PngPicture {
  int width = 0;
  int height = 0;
  int colourType = PNG_COLOR_TYPE_PALETTE;
  std::span<const png_color> palette;  // for PNG_COLOR_TYPE_PALETTE
  const std::uint8_t* rows = nullptr;  // height rows of rowBytes each
  std::size_t rowBytes = 0;
  bool screen = false;  // runs of few colours, encoded for speed rather than size
};

// The PNG of picture into out.
Outcome encodePng(const PngPicture& picture, std::string& out) {
  PngMessages messages;
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, &messages, onPngError, onPngWarning);
  png_infop info = png ? png_create_info_struct(png) : nullptr;
  if (!info) {
    png_destroy_write_struct(&png, nullptr);
    return Failure{"out of memory"};
  }
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    out.clear();
    return Failure{std::string("cannot encode the PNG (") + messages.error + ")"};
  }
  png_set_write_fn(png, &out, appendPngBytes, flushPngBytes);
  if (picture.screen) {
    // Runs of one colour along rows and down columns (the Up filter turns the latter into zeros):
    // about three times faster than the default search, for files about a quarter larger.
    png_set_compression_strategy(png, Z_RLE);
    png_set_filter(png, PNG_FILTER_TYPE_BASE, PNG_FILTER_UP);
  } else {
    png_set_compression_level(png, Z_BEST_COMPRESSION);
  }
  png_set_IHDR(png, info, static_cast<png_uint_32>(picture.width), static_cast<png_uint_32>(picture.height), 8,
               picture.colourType, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  if (!picture.palette.empty()) {
    png_set_PLTE(png, info, picture.palette.data(), static_cast<int>(picture.palette.size()));
  }
  png_write_info(png, info);
  for (int y = 0; y < picture.height; ++y) {
    png_write_row(png, picture.rows + static_cast<std::size_t>(y) * picture.rowBytes);
  }
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  return Outcome::done();
}

// Encodes picture and writes it to path whole.
Outcome writePng(const std::string& path, const PngPicture& picture) {
  std::string png;
  if (const Outcome encoded = encodePng(picture, png); !encoded) return Failure{path + ": " + encoded.error()};
  return writeFileAtomically(path, png);
}

struct DecodedPng {
  int width = 0;
  int height = 0;
  std::vector<std::uint8_t> pixels;  // rows of width * channels bytes
  std::vector<std::array<std::uint8_t, 3>> palette;
};

// Reads a non-interlaced 8-bit PNG of colourType, channels bytes a pixel; nothing when the file is
// missing, of another kind, damaged or too large to hold.
std::optional<DecodedPng> readPng(const std::string& path, int colourType, std::size_t channels) {
  File file(std::fopen(path.c_str(), "rb"));
  if (!file) return std::nullopt;
  PngMessages messages;
  png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, &messages, onPngError, onPngWarning);
  png_infop info = png ? png_create_info_struct(png) : nullptr;
  if (!info) {
    png_destroy_read_struct(&png, nullptr, nullptr);
    return std::nullopt;
  }
  DecodedPng image;
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_read_struct(&png, &info, nullptr);
    return std::nullopt;
  }
  png_init_io(png, file.get());
  png_read_info(png, info);
  if (png_get_color_type(png, info) != colourType || png_get_bit_depth(png, info) != 8 ||
      png_get_interlace_type(png, info) != PNG_INTERLACE_NONE) {
    png_destroy_read_struct(&png, &info, nullptr);
    return std::nullopt;
  }
  image.width = static_cast<int>(png_get_image_width(png, info));
  image.height = static_cast<int>(png_get_image_height(png, info));
  png_colorp colours = nullptr;
  int count = 0;
  if (colourType == PNG_COLOR_TYPE_PALETTE) png_get_PLTE(png, info, &colours, &count);
  for (int i = 0; i < count; ++i) image.palette.push_back({colours[i].red, colours[i].green, colours[i].blue});
  const std::size_t rowBytes = static_cast<std::size_t>(image.width) * channels;
  try {
    image.pixels.resize(rowBytes * static_cast<std::size_t>(image.height));
  } catch (const std::bad_alloc&) {
    png_destroy_read_struct(&png, &info, nullptr);
    return std::nullopt;
  }
  for (int y = 0; y < image.height; ++y) {
    png_read_row(png, &image.pixels[static_cast<std::size_t>(y) * rowBytes], nullptr);
  }
  png_destroy_read_struct(&png, &info, nullptr);
  return image;
}

}  // namespace

Outcome writeScreenshot(const std::string& path, const Framebuffer& fb) {
  std::array<png_color, kAttributes> palette{};
  for (int a = 0; a < kAttributes; ++a) {
    const Rgb6 c = fb.palette[static_cast<std::size_t>(a)];
    palette[static_cast<std::size_t>(a)] = {to8Bit(c.red), to8Bit(c.green), to8Bit(c.blue)};
  }
  return writePng(path,
                  {kScreenWidth, kScreenHeight, PNG_COLOR_TYPE_PALETTE, palette, fb.pixels.data(), kScreenWidth, true});
}

Outcome writeRgbaPng(const std::string& path, int width, int height, std::span<const std::uint8_t> rgba) {
  // The pixels must be exactly as many as the size says (checked without overflow).
  const std::size_t pixels = rgba.size() / 4;
  if (width <= 0 || height <= 0 || rgba.size() % 4 != 0 || pixels % static_cast<std::size_t>(width) != 0 ||
      pixels / static_cast<std::size_t>(width) != static_cast<std::size_t>(height)) {
    return Failure{path + ": " + std::strerror(EINVAL)};
  }
  return writePng(path,
                  {width, height, PNG_COLOR_TYPE_RGBA, {}, rgba.data(), static_cast<std::size_t>(width) * 4, false});
}

std::optional<PaletteImage> readPalettePng(const std::string& path) {
  std::optional<DecodedPng> png = readPng(path, PNG_COLOR_TYPE_PALETTE, 1);
  if (!png) return std::nullopt;
  return PaletteImage{png->width, png->height, std::move(png->pixels), std::move(png->palette)};
}

std::optional<RgbaPicture> readRgbaPng(const std::string& path) {
  std::optional<DecodedPng> png = readPng(path, PNG_COLOR_TYPE_RGBA, 4);
  if (!png) return std::nullopt;
  return RgbaPicture{png->width, png->height, std::move(png->pixels)};
}

}  // namespace pelmorvian
