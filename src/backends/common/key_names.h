// The keys that have names, one row each: the key, its name in a key script and the names a
// browser's keydown gives it. The key-script language and the page read them from here; a
// character is its own name.
#pragma once

#include <array>
#include <string_view>

#include "console/keys.h"

namespace pelmorvian {

struct NamedKey {
  Key key;
  std::string_view name;                    // in a key script, in any case: {PageDown}
  std::array<std::string_view, 2> browser;  // a keydown's `key` values; the second, older browsers'
};

// In the order a misspelt name's nearest name is looked for.
inline constexpr std::array<NamedKey, 23> kNamedKeys = {{
    {Key::character(kEnterChar), "Enter", {"Enter"}},
    {Key::character(kEscChar), "Esc", {"Escape", "Esc"}},
    {Key::character(kBackspaceChar), "Backspace", {"Backspace"}},
    {Key::extended(ScanCode::kLeft), "Left", {"ArrowLeft", "Left"}},
    {Key::extended(ScanCode::kRight), "Right", {"ArrowRight", "Right"}},
    {Key::extended(ScanCode::kUp), "Up", {"ArrowUp", "Up"}},
    {Key::extended(ScanCode::kDown), "Down", {"ArrowDown", "Down"}},
    {Key::extended(ScanCode::kHome), "Home", {"Home"}},
    {Key::extended(ScanCode::kEnd), "End", {"End"}},
    {Key::extended(ScanCode::kPageUp), "PageUp", {"PageUp"}},
    {Key::extended(ScanCode::kPageDown), "PageDown", {"PageDown"}},
    {Key::extended(ScanCode::kInsert), "Insert", {"Insert"}},
    {Key::extended(ScanCode::kDelete), "Delete", {"Delete", "Del"}},
    {Key::extended(ScanCode::kF1), "F1", {"F1"}},
    {Key::extended(ScanCode::kF2), "F2", {"F2"}},
    {Key::extended(ScanCode::kF3), "F3", {"F3"}},
    {Key::extended(ScanCode::kF4), "F4", {"F4"}},
    {Key::extended(ScanCode::kF5), "F5", {"F5"}},
    {Key::extended(ScanCode::kF6), "F6", {"F6"}},
    {Key::extended(ScanCode::kF7), "F7", {"F7"}},
    {Key::extended(ScanCode::kF8), "F8", {"F8"}},
    {Key::extended(ScanCode::kF9), "F9", {"F9"}},
    {Key::extended(ScanCode::kF10), "F10", {"F10"}},
}};

}  // namespace pelmorvian
