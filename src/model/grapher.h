// The one context the grapher's routines share: its state and the console services.
#pragma once

#include <functional>

#include "console/console.h"
#include "model/grapher_state.h"

namespace pelmorvian {

struct Grapher {
  explicit Grapher(Console& c) : screen(c.screen), keyboard(c.keyboard), lineInput(c.lineInput), speaker(c.speaker) {}
  Grapher(const Grapher&) = delete;
  Grapher& operator=(const Grapher&) = delete;

  GrapherState state;
  // Called each time the command loop is about to wait for the next command; for observers.
  std::function<void(const GrapherState&)> betweenCommands;
  Screen& screen;
  Keyboard& keyboard;
  LineInput& lineInput;
  Speaker& speaker;

  // Whoever watches the run, or none (Keyboard::watch).
  RunObserver* observer() const { return keyboard.observer(); }
};

// Slot n of the function table for a real index, rounded ties to even; callers hold 1 or 2.
FunctionSlot& slot(GrapherState& state, float index);
const FunctionSlot& slot(const GrapherState& state, float index);

}  // namespace pelmorvian
