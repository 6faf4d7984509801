// The least a page of this toolchain can do before its first frame: start the program, fill the
// 640x480 screen once and show it. Built with either build's flags, it never waits: what a wait
// costs comes after that frame.
#include <emscripten/emscripten.h>

#include <cstdint>
#include <vector>

namespace {

EM_JS(void, floor_show, (const std::uint8_t* rgba, int width, int height), {
  const canvas = document.getElementById("screen");
  const pixels = new Uint8ClampedArray(HEAPU8.buffer, rgba, width * height * 4);
  canvas.getContext("2d", {alpha : false}).putImageData(new ImageData(pixels, width, height), 0, 0);
});

}  // namespace

int main() {
  constexpr int kWidth = 640;
  constexpr int kHeight = 480;
  // The grapher's blue (palette entry 1), little-endian RGBA.
  std::vector<std::uint32_t> rgba(static_cast<std::size_t>(kWidth) * kHeight, 0xFFAA0000u);
  floor_show(reinterpret_cast<const std::uint8_t*>(rgba.data()), kWidth, kHeight);
  return 0;
}
