// The seam between the program and its window module, a library loaded only to open a window.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string_view>
#include <vector>

#include "backends/common/run_options.h"
#include "console/platform.h"

namespace pelmorvian {

struct WindowOptions {
  RunOptions run;
  // Run when the display's connection is lost (the X server gone), just before the process ends
  // there with nothing unwound: what the session must keep is kept here.
  std::function<void()> lastWords = {};
  // The curves on the screen as an audio trace, mono samples at audioTraceRate a second; none
  // without a curve. Called on the program's thread, inside one of its calls (Ctrl+L).
  std::function<std::vector<std::int16_t>()> audioTrace = {};
  int audioTraceRate = 44100;
};

// The window's platform, with what a lesson's replay shows in it.
class WindowPlatform : public Platform {
 public:
  // The caption after the program's name in the title; empty: none.
  virtual void showCaption(std::string_view caption) = 0;
  // While unpaced (an instant replay), plots are not paced and tones neither sound nor wait.
  virtual void setUnpaced(bool unpaced) = 0;
};

// What the program and its window module must agree on, so that a module of another build is
// refused instead of misread: raised by hand whenever WindowPlatform or anything WindowOptions holds
// changes shape, and on its own when WindowOptions (a new RunOptions field) changes size.
inline constexpr int kWindowModuleInterface = 5 * 4096 + static_cast<int>(sizeof(WindowOptions));
static_assert(sizeof(WindowOptions) < 4096);
inline constexpr const char* kWindowModuleFile = "libpelmorvian-window.so";
inline constexpr const char* kWindowModuleEntry = "pelmorvian_open_window";

extern "C" {
// The module's one entry point: opens the window and returns its platform, which the caller
// deletes; or nothing, with the reason in error (errorSize bytes, always terminated).
using OpenWindowFunction = WindowPlatform* (*)(int interfaceVersion, const WindowOptions* options, char* error,
                                               std::size_t errorSize);
}

}  // namespace pelmorvian
