// SDL events to keys: characters only from text input, control keys only from key presses.
#include "backends/sdl/sdl_input.h"

#include <string_view>

#include "console/cp437.h"

namespace pelmorvian {

std::optional<ScanCode> scanCodeOf(SDL_Keycode sym, bool numLock) {
  if (numLock && sym >= SDLK_KP_1 && sym <= SDLK_KP_PERIOD) return std::nullopt;
  switch (sym) {
    case SDLK_F1:
      return ScanCode::kF1;
    case SDLK_F2:
      return ScanCode::kF2;
    case SDLK_F3:
      return ScanCode::kF3;
    case SDLK_F4:
      return ScanCode::kF4;
    case SDLK_F5:
      return ScanCode::kF5;
    case SDLK_F6:
      return ScanCode::kF6;
    case SDLK_F7:
      return ScanCode::kF7;
    case SDLK_F8:
      return ScanCode::kF8;
    case SDLK_F9:
      return ScanCode::kF9;
    case SDLK_F10:
      return ScanCode::kF10;
    case SDLK_HOME:
    case SDLK_KP_7:
      return ScanCode::kHome;
    case SDLK_UP:
    case SDLK_KP_8:
      return ScanCode::kUp;
    case SDLK_PAGEUP:
    case SDLK_KP_9:
      return ScanCode::kPageUp;
    case SDLK_LEFT:
    case SDLK_KP_4:
      return ScanCode::kLeft;
    case SDLK_RIGHT:
    case SDLK_KP_6:
      return ScanCode::kRight;
    case SDLK_END:
    case SDLK_KP_1:
      return ScanCode::kEnd;
    case SDLK_DOWN:
    case SDLK_KP_2:
      return ScanCode::kDown;
    case SDLK_PAGEDOWN:
    case SDLK_KP_3:
      return ScanCode::kPageDown;
    case SDLK_INSERT:
    case SDLK_KP_0:
      return ScanCode::kInsert;
    case SDLK_DELETE:
    case SDLK_KP_PERIOD:
      return ScanCode::kDelete;
    default:
      return std::nullopt;
  }
}

namespace {

WindowAction translateKeyDown(const SDL_KeyboardEvent& e, std::deque<Key>& keys) {
  const SDL_Keycode sym = e.keysym.sym;
  const bool enter = sym == SDLK_RETURN || sym == SDLK_KP_ENTER;
  if (sym == SDLK_F11 || (enter && (e.keysym.mod & KMOD_ALT))) {
    return e.repeat ? WindowAction::kNone : WindowAction::kToggleFullscreen;
  }
  if (sym == SDLK_F12) return e.repeat ? WindowAction::kNone : WindowAction::kScreenshot;
  // With Ctrl a letter types nothing, so the program never sees it; Alt would still type the l.
  if (sym == SDLK_l && (e.keysym.mod & KMOD_CTRL) && !(e.keysym.mod & (KMOD_ALT | KMOD_GUI))) {
    return e.repeat ? WindowAction::kNone : WindowAction::kListen;
  }
  std::optional<Key> key;
  if (enter || sym == SDLK_ESCAPE) {
    key = Key::character(enter ? kEnterChar : kEscChar);
  } else if (sym == SDLK_BACKSPACE) {
    key = Key::character(kBackspaceChar);
  } else if (const std::optional<ScanCode> code = scanCodeOf(sym, (e.keysym.mod & KMOD_NUM) != 0)) {
    key = Key::extended(*code);
  }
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
        if (!cp437::decodeUtf8(text, pos, cp)) continue;
        const int code = cp437::fromUnicode(cp);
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
