// The window's events as keys: named keys from key presses (the keypad's with Num Lock off),
// characters from text input, and the window's own actions.
#include "backends/sdl/sdl_input.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <cstring>
#include <deque>
#include <string>
#include <vector>

namespace pelmorvian {
namespace {

// Hands hand-built SDL events to translateEvent and checks both things it gives back: the keys it
// puts in the caller's deque and the WindowAction it returns. Each table row goes through press to
// become a key-down event, and one parameterized test compares keys and action together, so a row
// with an empty key list also proves that nothing was queued. Characters are tested apart, with a
// text input event, because a letter's key press yields no key.
struct PressCase {
  std::string name;
  SDL_Keycode sym;
  Uint16 mod;
  bool repeat;
  std::vector<Key> keys;
  WindowAction action;
};

// The empty braces zero the whole event, so a field not set here, such as the scancode, reads as
// 0. A translation that came to depend on one would need it filled in here.
SDL_Event press(SDL_Keycode sym, Uint16 mod, bool repeat) {
  SDL_Event e{};
  e.type = SDL_KEYDOWN;
  e.key.keysym.sym = sym;
  e.key.keysym.mod = mod;
  e.key.repeat = repeat ? 1 : 0;
  return e;
}

const Key kEnter = Key::character(kEnterChar);
const Key kLeft = Key::extended(ScanCode::kLeft);

class SdlPress : public testing::TestWithParam<PressCase> {};

TEST_P(SdlPress, GivesItsKeysAndAction) {
  const PressCase& c = GetParam();
  std::deque<Key> keys;
  EXPECT_EQ(translateEvent(press(c.sym, c.mod, c.repeat), keys), c.action);
  // The deque starts empty for each row, so this compares everything queued, in order. It is
  // copied because a deque and a vector have no common ==.
  EXPECT_EQ(std::vector<Key>(keys.begin(), keys.end()), c.keys);
}

// Several rows differ in one input only: SDLK_KP_4 gives Left without KMOD_NUM and no key with it.
// Row names become test names, so they must be unique and use only letters and digits.
INSTANTIATE_TEST_SUITE_P(
    Keys, SdlPress,
    testing::Values(PressCase{"Return", SDLK_RETURN, KMOD_NONE, false, {kEnter}, WindowAction::kNone},
                    PressCase{"KeypadEnterWithNumLock", SDLK_KP_ENTER, KMOD_NUM, false, {kEnter}, WindowAction::kNone},
                    PressCase{"KeypadFourIsLeft", SDLK_KP_4, KMOD_NONE, false, {kLeft}, WindowAction::kNone},
                    PressCase{
                        "KeypadFourWithNumLockTypesADigitInstead", SDLK_KP_4, KMOD_NUM, false, {}, WindowAction::kNone},
                    PressCase{"KeypadPeriodIsDelete",
                              SDLK_KP_PERIOD,
                              KMOD_NONE,
                              false,
                              {Key::extended(ScanCode::kDelete)},
                              WindowAction::kNone},
                    PressCase{"HeldLeftRepeats", SDLK_LEFT, KMOD_NONE, true, {kLeft}, WindowAction::kNone},
                    PressCase{"HeldEscDoesNot", SDLK_ESCAPE, KMOD_NONE, true, {}, WindowAction::kNone},
                    PressCase{"HeldF10DoesNot", SDLK_F10, KMOD_NONE, true, {}, WindowAction::kNone},
                    PressCase{"F10", SDLK_F10, KMOD_NONE, false, {Key::extended(ScanCode::kF10)}, WindowAction::kNone},
                    PressCase{"LetterTypesOnlyAsText", SDLK_a, KMOD_NONE, false, {}, WindowAction::kNone},
                    PressCase{"F11", SDLK_F11, KMOD_NONE, false, {}, WindowAction::kToggleFullscreen},
                    PressCase{"AltEnter", SDLK_RETURN, KMOD_LALT, false, {}, WindowAction::kToggleFullscreen},
                    PressCase{"F12", SDLK_F12, KMOD_NONE, false, {}, WindowAction::kScreenshot},
                    PressCase{"HeldF12", SDLK_F12, KMOD_NONE, true, {}, WindowAction::kNone},
                    PressCase{"CtrlL", SDLK_l, KMOD_LCTRL, false, {}, WindowAction::kListen},
                    PressCase{"CtrlAltL", SDLK_l, KMOD_LCTRL | KMOD_LALT, false, {}, WindowAction::kNone}),
    [](const testing::TestParamInfo<PressCase>& p) { return p.param.name; });

TEST(SdlText, TypesEachCharacterThePageHasAndSkipsTheOthers) {
  SDL_Event e{};
  e.type = SDL_TEXTINPUT;
  // The literal is split because a hex escape takes every hex digit after it: \xAC followed
  // directly by 1 would be read as one escape.
  std::strcpy(e.text.text,
              "a\xC3\xA9\xE2\x82\xAC"
              "1");  // a, é (130 in the code page), €, 1
  std::deque<Key> keys;
  EXPECT_EQ(translateEvent(e, keys), WindowAction::kNone);
  // The euro sign has no place in the code page and is skipped, yet the 1 behind it still arrives.
  EXPECT_EQ(std::vector<Key>(keys.begin(), keys.end()),
            (std::vector<Key>{Key::character('a'), Key::character(static_cast<char>(130)), Key::character('1')}));
}

}  // namespace
}  // namespace pelmorvian
