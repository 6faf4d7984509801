// Window front end.
#include "app/window_run.h"

#include <cstdio>

#include "backends/sdl/sdl_platform.h"
#include "console/console.h"
#include "core/run_grapher.h"

namespace pelmorvian {

int runWindow(const Options& options) {
  std::string error;
  auto platform = SdlPlatform::create({options.scale, options.mute, options.plotRate}, error);
  if (!platform) {
    std::fprintf(stderr, "pelmorvian-grapher: %s\n", error.c_str());
    return 1;
  }
  Console console(*platform);
  Grapher grapher(console);
  return runProgram(grapher);
}

}  // namespace pelmorvian
