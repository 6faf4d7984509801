// The least a headless session's screenshot can cost: a minimal libpng program that writes the same
// 640x480 palette screen, encoded as the program encodes a screenshot (Z_RLE, the Up filter).
//   png_floor --raw SHOT.png RAW   decodes a screenshot once into RAW (48 palette bytes, then the pixels)
//   png_floor RAW OUT.png          reads RAW and writes it as a PNG: what scripts/measure-headless times
#include <png.h>
#include <zlib.h>

#include <cstdio>
#include <cstring>
#include <vector>

namespace {

constexpr int kWidth = 640;
constexpr int kHeight = 480;
constexpr std::size_t kPalette = 16 * 3;

int decode(const char* from, const char* to) {
  png_image image;
  std::memset(&image, 0, sizeof image);
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_file(&image, from)) return 1;
  image.format = PNG_FORMAT_RGB_COLORMAP;
  std::vector<unsigned char> pixels(PNG_IMAGE_SIZE(image));
  std::vector<unsigned char> palette(PNG_IMAGE_COLORMAP_SIZE(image));
  if (!png_image_finish_read(&image, nullptr, pixels.data(), 0, palette.data())) return 1;
  if (image.width != kWidth || image.height != kHeight || palette.size() > kPalette) return 1;
  palette.resize(kPalette);
  std::FILE* out = std::fopen(to, "wb");
  if (!out) return 1;
  const bool written = std::fwrite(palette.data(), 1, kPalette, out) == kPalette &&
                       std::fwrite(pixels.data(), 1, pixels.size(), out) == pixels.size();
  return std::fclose(out) == 0 && written ? 0 : 1;
}

int encode(const char* from, const char* to) {
  std::vector<unsigned char> raw(kPalette + static_cast<std::size_t>(kWidth) * kHeight);
  std::FILE* in = std::fopen(from, "rb");
  if (!in) return 1;
  const bool read = std::fread(raw.data(), 1, raw.size(), in) == raw.size();
  std::fclose(in);
  if (!read) return 1;
  std::FILE* out = std::fopen(to, "wb");
  if (!out) return 1;
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png_create_info_struct(png);
  if (setjmp(png_jmpbuf(png))) return 1;
  png_init_io(png, out);
  png_set_compression_strategy(png, Z_RLE);
  png_set_filter(png, PNG_FILTER_TYPE_BASE, PNG_FILTER_UP);
  png_set_IHDR(png, info, kWidth, kHeight, 8, PNG_COLOR_TYPE_PALETTE, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
               PNG_FILTER_TYPE_DEFAULT);
  png_color palette[16];
  for (int a = 0; a < 16; ++a) palette[a] = {raw[3 * a], raw[3 * a + 1], raw[3 * a + 2]};
  png_set_PLTE(png, info, palette, 16);
  png_write_info(png, info);
  for (int y = 0; y < kHeight; ++y) png_write_row(png, &raw[kPalette + static_cast<std::size_t>(y) * kWidth]);
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  return std::fclose(out) == 0 ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 4 && std::strcmp(argv[1], "--raw") == 0) return decode(argv[2], argv[3]);
  if (argc == 3) return encode(argv[1], argv[2]);
  std::fputs("usage: png_floor --raw SHOT.png RAW | png_floor RAW OUT.png\n", stderr);
  return 2;
}
