// Finding and loading the window module, so that only a window brings SDL into the process.
#pragma once

#include <memory>
#include <string>

#include "backends/sdl/window_module.h"
#include "console/platform.h"
#include "console/result.h"

namespace pelmorvian {

// Loads the window module from beside the executable (a build tree) or from its library folder
// moduleDir, relative to the executable's folder (an installed tree), and opens the window.
// Fails with the reason (one line) when there is no module or no window.
Result<std::unique_ptr<WindowPlatform>> openWindowModule(const WindowOptions& options, const std::string& moduleDir);

}  // namespace pelmorvian
