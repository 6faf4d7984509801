// SDL events to keys: characters only from text input, control keys only from key presses.
#include "backends/sdl/sdl_input.h"

#include <array>
#include <string_view>

#include "backends/common/key_names.h"
#include "console/cp437.h"

namespace pelmorvian {

namespace {

// The window's keys of each named key, in the named keys' order: its own key and the keypad's,
// which types it only with Num Lock off (Enter's always).
struct SdlKeys {
  Key named;
  SDL_Keycode key;
  // kNone where the keypad has no twin, as for Esc and the function keys.
  SDL_Keycode keypad;
};
// Stands for "no key" in the table, and is also what SDL reports for a key it cannot name.
constexpr SDL_Keycode kNone = SDLK_UNKNOWN;
constexpr std::array<SdlKeys, kNamedKeys.size()> kSdlKeys = {{
    {Key::character(kEnterChar), SDLK_RETURN, SDLK_KP_ENTER},
    {Key::character(kEscChar), SDLK_ESCAPE, kNone},
    {Key::character(kBackspaceChar), SDLK_BACKSPACE, kNone},
    {Key::extended(ScanCode::kLeft), SDLK_LEFT, SDLK_KP_4},
    {Key::extended(ScanCode::kRight), SDLK_RIGHT, SDLK_KP_6},
    {Key::extended(ScanCode::kUp), SDLK_UP, SDLK_KP_8},
    {Key::extended(ScanCode::kDown), SDLK_DOWN, SDLK_KP_2},
    {Key::extended(ScanCode::kHome), SDLK_HOME, SDLK_KP_7},
    {Key::extended(ScanCode::kEnd), SDLK_END, SDLK_KP_1},
    {Key::extended(ScanCode::kPageUp), SDLK_PAGEUP, SDLK_KP_9},
    {Key::extended(ScanCode::kPageDown), SDLK_PAGEDOWN, SDLK_KP_3},
    {Key::extended(ScanCode::kInsert), SDLK_INSERT, SDLK_KP_0},
    {Key::extended(ScanCode::kDelete), SDLK_DELETE, SDLK_KP_PERIOD},
    {Key::extended(ScanCode::kF1), SDLK_F1, kNone},
    {Key::extended(ScanCode::kF2), SDLK_F2, kNone},
    {Key::extended(ScanCode::kF3), SDLK_F3, kNone},
    {Key::extended(ScanCode::kF4), SDLK_F4, kNone},
    {Key::extended(ScanCode::kF5), SDLK_F5, kNone},
    {Key::extended(ScanCode::kF6), SDLK_F6, kNone},
    {Key::extended(ScanCode::kF7), SDLK_F7, kNone},
    {Key::extended(ScanCode::kF8), SDLK_F8, kNone},
    {Key::extended(ScanCode::kF9), SDLK_F9, kNone},
    {Key::extended(ScanCode::kF10), SDLK_F10, kNone},
}};

// A named key added without its row here does not compile.
constexpr bool everyNamedKeyHasItsRow() {
  for (std::size_t i = 0; i < kSdlKeys.size(); ++i) {
    // Rows are compared by position, so the order must match too. The array takes its size from
    // kNamedKeys, so a forgotten last row is zero-filled and its key equals kNone.
    if (kSdlKeys[i].named != kNamedKeys[i].key || kSdlKeys[i].key == kNone) return false;
  }
  return true;
}
static_assert(everyNamedKeyHasItsRow());

}  // namespace

std::optional<Key> namedKeyOf(SDL_Keycode sym, bool numLock) {
  // Without this an unknown key would match the first row whose keypad is kNone and come out as
  // Esc.
  if (sym == kNone) return std::nullopt;
  for (const SdlKeys& k : kSdlKeys) {
    // With Num Lock on, keypad 4 matches nothing here and its digit comes as text; with it off it
    // is Left. Keypad Enter passes either way.
    if (sym == k.key || (sym == k.keypad && (!numLock || k.keypad == SDLK_KP_ENTER))) return k.named;
  }
  return std::nullopt;
}

namespace {

WindowAction translateKeyDown(const SDL_KeyboardEvent& e, std::deque<Key>& keys) {
  const SDL_Keycode sym = e.keysym.sym;
  const bool enter = sym == SDLK_RETURN || sym == SDLK_KP_ENTER;
  // Tested before the table lookup, so that Alt+Enter does not also queue an Enter for the
  // program.
  if (sym == SDLK_F11 || (enter && (e.keysym.mod & KMOD_ALT))) {
    // A held key repeats, which would flip the window back and forth; repeats are swallowed and
    // queue nothing.
    return e.repeat ? WindowAction::kNone : WindowAction::kToggleFullscreen;
  }
  if (sym == SDLK_F12) return e.repeat ? WindowAction::kNone : WindowAction::kScreenshot;
  // With Ctrl a letter types nothing, so the program never sees it; Alt would still type the l.
  if (sym == SDLK_l && (e.keysym.mod & KMOD_CTRL) && !(e.keysym.mod & (KMOD_ALT | KMOD_GUI))) {
    return e.repeat ? WindowAction::kNone : WindowAction::kListen;
  }
  const std::optional<Key> key = namedKeyOf(sym, (e.keysym.mod & KMOD_NUM) != 0);
  // The first press is always queued, the repeats of a held key only if repeatsWhenHeld accepts
  // it. Letters have no row, so they are not entered a second time beside their text input.
  if (key && (!e.repeat || repeatsWhenHeld(*key))) keys.push_back(*key);
  return WindowAction::kNone;
}

}  // namespace

WindowAction translateEvent(const SDL_Event& e, std::deque<Key>& keys) {
  switch (e.type) {
    case SDL_QUIT:
      return WindowAction::kQuit;
    case SDL_WINDOWEVENT:
      if (e.window.event == SDL_WINDOWEVENT_EXPOSED) return WindowAction::kRepaint;
      if (e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED) return WindowAction::kResized;
      return WindowAction::kNone;
    case SDL_TEXTINPUT: {
      const std::string_view text(e.text.text);
      std::size_t pos = 0;
      while (pos < text.size()) {
        char32_t cp = 0;
        // The loop has no step of its own: decodeUtf8 must move pos on even when it fails, or this
        // would never end.
        if (!cp437::decodeUtf8(text, pos, cp)) continue;
        const int code = cp437::fromUnicode(cp);
        // Characters without a positive code are dropped. Codes above 127 can turn negative where
        // char is signed: é is 130 and becomes -126.
        if (code > 0) keys.push_back(Key::character(static_cast<char>(code)));
      }
      return WindowAction::kNone;
    }
    case SDL_KEYDOWN:
      return translateKeyDown(e.key, keys);
    default:
      return WindowAction::kNone;
  }
}

}  // namespace pelmorvian
