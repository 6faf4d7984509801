// The 8x16 code page 437 font: 16 bytes per glyph, top row first, bit 7 leftmost.
#pragma once

#include <array>
#include <cstdint>

namespace pelmorvian {

extern const std::array<std::uint8_t, 4096> kFont8x16;

}  // namespace pelmorvian
