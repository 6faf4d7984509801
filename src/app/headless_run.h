// The headless front end: a key script in, screenshot, text and tones out.
#pragma once

#include <cstddef>

#include "app/options.h"

namespace pelmorvian {

// All the key scripts of a run together, in bytes: far more than any session types, and small
// enough that a mistaken file (a disk image, /dev/zero) is refused before it costs memory.
inline constexpr std::size_t kKeyScriptLimit = std::size_t{1} << 20;

// Runs the grapher until it ends or waits with no key left, writes the files asked for,
// and returns the exit code (2 for a bad script, an unreadable key file or clashing file names,
// nothing run).
int runHeadless(const Options& options);

}  // namespace pelmorvian
