// The window front end.
#pragma once

#include "app/options.h"

namespace pelmorvian {

// Opens the window and runs the grapher in it; returns the exit code.
int runWindow(const Options& options);

}  // namespace pelmorvian
