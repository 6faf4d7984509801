// The window front end of a build without the window backend.
#include <cstdio>

#include "app/window_run.h"

namespace pelmorvian {

int runWindow(const Options&) {
  std::fputs("pelmorvian-grapher: this build has no window; use --headless\n", stderr);
  return 1;
}

}  // namespace pelmorvian
