// Window front end: the window module loaded, the grapher run in its window.
#include "app/window_run.h"

#include <cstdio>

#include "backends/sdl/window_loader.h"
#include "console/console.h"
#include "core/run_grapher.h"

namespace pelmorvian {

int runWindow(const Options& options) {
  std::string error;
  std::unique_ptr<Platform> platform =
      openWindowModule({options.scale, options.mute, options.plotRate}, PELMORVIAN_WINDOW_MODULE_DIR, error);
  if (!platform) {
    std::fprintf(stderr, "pelmorvian-grapher: %s\n", error.c_str());
    return 1;
  }
  Console console(*platform);
  Grapher grapher(console);
  return runProgram(grapher);
}

}  // namespace pelmorvian
