// F12 in the window: the shown screen saved under a new time-stamped name.
#pragma once

#include "console/framebuffer.h"

namespace pelmorvian {

// Saves in the current folder as pelmorvian-YYYYMMDD-HHMMSS[-N].png and prints the name on
// stdout, or the reason on stderr.
void saveScreenshotFile(const Framebuffer& framebuffer);

}  // namespace pelmorvian
