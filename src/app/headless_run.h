// The headless front end: a key script in, screenshot, text and tones out.
#pragma once

#include "app/options.h"

namespace pelmorvian {

// Runs the grapher until it ends or waits with no key left, writes the files asked for,
// and returns the exit code (2 for a bad script, an unreadable key file or clashing file names,
// nothing run).
int runHeadless(const Options& options);

}  // namespace pelmorvian
