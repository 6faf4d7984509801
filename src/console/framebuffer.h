// The display's memory: one attribute number per pixel and the 16-colour palette.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

namespace pelmorvian {

inline constexpr int kScreenWidth = 640;
inline constexpr int kScreenHeight = 480;
inline constexpr int kTextRows = 30;
inline constexpr int kTextColumns = 80;
inline constexpr int kCellWidth = 8;
inline constexpr int kCellHeight = 16;
inline constexpr int kAttributes = 16;

// Palette entry, each component 0 to 63.
struct Rgb6 {
  std::uint8_t red = 0;
  std::uint8_t green = 0;
  std::uint8_t blue = 0;
  friend bool operator==(const Rgb6&, const Rgb6&) = default;
};

// 8-bit value of a 6-bit component, as displays and screenshots show it.
constexpr std::uint8_t to8Bit(std::uint8_t component6) {
  return static_cast<std::uint8_t>((component6 * 255 + 31) / 63);
}

struct Framebuffer {
  std::array<std::uint8_t, static_cast<std::size_t>(kScreenWidth) * kScreenHeight> pixels{};
  std::array<Rgb6, kAttributes> palette{};

  std::uint8_t at(int x, int y) const {
    return pixels[static_cast<std::size_t>(y) * kScreenWidth + static_cast<std::size_t>(x)];
  }
};

}  // namespace pelmorvian
