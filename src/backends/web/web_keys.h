// The page's key presses as the program's keys, and which of them the page must not see.
#pragma once

#include <optional>
#include <string_view>

#include "console/keys.h"

namespace pelmorvian {

// A keydown as the browser reports it: its `key` value (a name such as "F5" or "ArrowLeft", or
// the UTF-8 of the typed character) and its modifiers.
struct DomKeyDown {
  std::string_view key;
  bool ctrl = false;
  bool alt = false;
  bool meta = false;
  bool repeat = false;
};

struct KeyDecision {
  std::optional<Key> key;  // what the program receives, if anything
  bool taken = false;      // true: the browser's own action (reload, find, scroll, back) is prevented
};

// Enter, Esc and Backspace are characters, F1 to F10, arrows and the editing keys extended keys,
// one typed character a code page 437 character. Combinations with Ctrl or Cmd stay the browser's,
// and so do characters with Alt alone (AltGr, reported as Ctrl with Alt, still types).
// Held function keys, Enter and Esc do not repeat.
KeyDecision decideKey(const DomKeyDown& press);

}  // namespace pelmorvian
