// The window front end of a build without the window backend.
#include "app/window_run.h"
#include "console/terminal_text.h"

namespace pelmorvian {

int runWindow(const Options&) {
  report("this build has no window; use --headless");
  return 1;
}

}  // namespace pelmorvian
