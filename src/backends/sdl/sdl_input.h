// SDL events as the program's keys and the window's own actions.
#pragma once

#include <SDL.h>

#include <deque>
#include <optional>

#include "console/keys.h"

namespace pelmorvian {

// kRepaint: the window's picture was lost; kResized: its size changed; kListen: the audio trace
// starts or stops (Ctrl+L, which types nothing).
enum class WindowAction { kNone, kQuit, kRepaint, kResized, kToggleFullscreen, kScreenshot, kListen };

// Appends the keys an event carries (text input can carry several) and returns what else it asks.
WindowAction translateEvent(const SDL_Event& event, std::deque<Key>& keys);

// The named key (Enter, an arrow, F1…) of an SDL key, or nothing. Keypad keys count only with Num
// Lock off: with it on they type digits through text input instead.
std::optional<Key> namedKeyOf(SDL_Keycode sym, bool numLock);

}  // namespace pelmorvian
