// The console services over one backend: Screen, Keyboard, LineInput and Speaker.
#pragma once

#include "console/keyboard.h"
#include "console/line_input.h"
#include "console/platform.h"
#include "console/screen.h"
#include "console/speaker.h"

namespace pelmorvian {

struct Console {
  explicit Console(Platform& backend)
      : platform(backend), keyboard(backend), lineInput(screen, keyboard), speaker(backend) {
    platform.attach(screen.framebuffer());
  }
  Console(const Console&) = delete;
  Console& operator=(const Console&) = delete;

  Platform& platform;
  Screen screen;
  Keyboard keyboard;
  LineInput lineInput;
  Speaker speaker;
};

}  // namespace pelmorvian
