// libpng glue for screenshots.
#include "backends/output/png_io.h"

#include <png.h>
#include <zlib.h>

#include <cstdio>
#include <memory>
#include <new>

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

// The PNG of the framebuffer into out; returns "" or what went wrong.
std::string encodeScreenshot(const Framebuffer& fb, std::string& out) {
  PngMessages messages;
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, &messages, onPngError, onPngWarning);
  png_infop info = png ? png_create_info_struct(png) : nullptr;
  if (!info) {
    png_destroy_write_struct(&png, nullptr);
    return "out of memory";
  }
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    out.clear();
    return std::string("cannot encode the PNG (") + messages.error + ")";
  }
  png_set_write_fn(png, &out, appendPngBytes, flushPngBytes);
  // Runs of one colour along rows and down columns (the Up filter turns the latter into zeros):
  // about three times faster than the default search, for files about a quarter larger.
  png_set_compression_strategy(png, Z_RLE);
  png_set_filter(png, PNG_FILTER_TYPE_BASE, PNG_FILTER_UP);
  png_set_IHDR(png, info, kScreenWidth, kScreenHeight, 8, PNG_COLOR_TYPE_PALETTE, PNG_INTERLACE_NONE,
               PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_color palette[kAttributes];
  for (int a = 0; a < kAttributes; ++a) {
    const Rgb6 c = fb.palette[static_cast<std::size_t>(a)];
    palette[a] = {to8Bit(c.red), to8Bit(c.green), to8Bit(c.blue)};
  }
  png_set_PLTE(png, info, palette, kAttributes);
  png_write_info(png, info);
  for (int y = 0; y < kScreenHeight; ++y) {
    png_write_row(png, &fb.pixels[static_cast<std::size_t>(y) * kScreenWidth]);
  }
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  return {};
}

}  // namespace

std::string writeScreenshot(const std::string& path, const Framebuffer& fb) {
  std::string png;
  if (const std::string error = encodeScreenshot(fb, png); !error.empty()) return path + ": " + error;
  return writeFileAtomically(path, png);
}

std::optional<PaletteImage> readPalettePng(const std::string& path) {
  File file(std::fopen(path.c_str(), "rb"));
  if (!file) return std::nullopt;
  PngMessages messages;
  png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, &messages, onPngError, onPngWarning);
  png_infop info = png ? png_create_info_struct(png) : nullptr;
  if (!info) {
    png_destroy_read_struct(&png, nullptr, nullptr);
    return std::nullopt;
  }
  PaletteImage image;
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_read_struct(&png, &info, nullptr);
    return std::nullopt;
  }
  png_init_io(png, file.get());
  png_read_info(png, info);
  if (png_get_color_type(png, info) != PNG_COLOR_TYPE_PALETTE || png_get_bit_depth(png, info) != 8 ||
      png_get_interlace_type(png, info) != PNG_INTERLACE_NONE) {
    png_destroy_read_struct(&png, &info, nullptr);
    return std::nullopt;
  }
  image.width = static_cast<int>(png_get_image_width(png, info));
  image.height = static_cast<int>(png_get_image_height(png, info));
  png_colorp colours = nullptr;
  int count = 0;
  png_get_PLTE(png, info, &colours, &count);
  for (int i = 0; i < count; ++i) image.palette.push_back({colours[i].red, colours[i].green, colours[i].blue});
  image.pixels.resize(static_cast<std::size_t>(image.width) * static_cast<std::size_t>(image.height));
  for (int y = 0; y < image.height; ++y) {
    png_read_row(png, &image.pixels[static_cast<std::size_t>(y) * static_cast<std::size_t>(image.width)], nullptr);
  }
  png_destroy_read_struct(&png, &info, nullptr);
  return image;
}

}  // namespace pelmorvian
