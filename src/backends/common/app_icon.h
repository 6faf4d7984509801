// The application's icon, painted at any size: for the window and for the desktop's icon theme.
#pragma once

#include <cstdint>
#include <vector>

namespace pelmorvian {

struct RgbaImage {
  int size = 0;                    // width and height
  std::vector<std::uint8_t> rgba;  // row by row, 4 bytes a pixel, alpha not premultiplied
};

// The graph frame, the axes and a sine on a black rounded square, as the scalable icon draws it.
RgbaImage paintAppIcon(int size);

}  // namespace pelmorvian
