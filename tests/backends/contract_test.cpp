// What the program counts on from every backend, checked on each that runs without a display or
// a browser: the headless one, and the window's on SDL's dummy video (with its dummy sound, and
// muted). A poll never waits for a key, a timed wait ends at its deadline, a tone waits for the one
// before it, and every key typed comes once, in order.
#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "backends/headless/headless_platform.h"
#include "console/framebuffer.h"
#include "console/platform.h"

#ifdef PELMORVIAN_CONTRACT_WINDOW
#include <SDL.h>

#include "backends/sdl/sdl_platform.h"
#endif

namespace pelmorvian {
namespace {

const Key kA = Key::character('a');
const Key kB = Key::character('b');
const Key kEnter = Key::character(kEnterChar);
const Key kEsc = Key::character(kEscChar);
const Key kLeft = Key::extended(ScanCode::kLeft);
const Key kF2 = Key::extended(ScanCode::kF2);

struct Backend {
  std::string name;
  // The backend with `typed` already typed: a script's keys, or events waiting in its queue.
  std::function<std::unique_ptr<Platform>(const std::vector<Key>& typed)> open;
  // How long before its end a tone may be seen to end: a sound device has it all in hand by then.
  double toneLead = 0;
};

std::unique_ptr<Platform> headless(const std::vector<Key>& typed) {
  std::vector<ScriptKey> keys;
  for (const Key k : typed) keys.push_back({k});
  return std::make_unique<HeadlessPlatform>(std::move(keys));
}

#ifdef PELMORVIAN_CONTRACT_WINDOW
SDL_Event keyEvent(Key k) {
  SDL_Event e{};
  if (k.isChar() && k != kEnter && k != kEsc) {
    e.type = SDL_TEXTINPUT;
    e.text.text[0] = k.asChar();  // the tests type ASCII only
    return e;
  }
  e.type = SDL_KEYDOWN;
  e.key.keysym.sym = k == kEnter ? SDLK_RETURN : k == kEsc ? SDLK_ESCAPE : k == kLeft ? SDLK_LEFT : SDLK_F2;
  return e;
}

std::unique_ptr<Platform> window(const std::vector<Key>& typed, bool mute) {
  ::setenv("SDL_VIDEODRIVER", "dummy", 1);
  ::setenv("SDL_AUDIODRIVER", "dummy", 1);
  Result<std::unique_ptr<SdlPlatform>> opened = SdlPlatform::create({.run = {.scale = 1, .mute = mute, .plotRate = 0}});
  if (!opened) throw std::runtime_error("no window: " + opened.error());
  std::unique_ptr<Platform> p = std::move(*opened);
  for (const Key k : typed) {
    SDL_Event e = keyEvent(k);
    EXPECT_EQ(SDL_PushEvent(&e), 1) << SDL_GetError();
  }
  return p;
}
#endif

std::vector<Backend> backends() {
  std::vector<Backend> all{{"Headless", headless, 0}};
#ifdef PELMORVIAN_CONTRACT_WINDOW
  // A device buffer of 512 samples at any rate from 22,050 a second.
  all.push_back({"WindowWithSound", [](const std::vector<Key>& typed) { return window(typed, false); }, 0.025});
  all.push_back({"WindowMuted", [](const std::vector<Key>& typed) { return window(typed, true); }, 0});
#endif
  return all;
}

class BackendContract : public testing::TestWithParam<Backend> {
 protected:
  Platform& open(const std::vector<Key>& typed = {}) {
    platform_ = GetParam().open(typed);
    platform_->attach(framebuffer_);
    return *platform_;
  }

 private:
  Framebuffer framebuffer_;
  std::unique_ptr<Platform> platform_;
};

TEST_P(BackendContract, APollWithNoKeyTypedGivesNoneAndGoesOn) {
  Platform& p = open();
  for (int i = 0; i < 200; ++i) ASSERT_TRUE(p.pollKey().isNone()) << "poll " << i;
}

TEST_P(BackendContract, ATimedWaitWithNoKeyEndsAtItsDeadline) {
  Platform& p = open();
  const double deadline = p.now() + 0.05;
  EXPECT_TRUE(p.waitKeyUntil(deadline).isNone());
  EXPECT_GE(p.now(), deadline);
}

TEST_P(BackendContract, ATimedWaitGivesAKeyTypedBeforeItsDeadline) {
  Platform& p = open({kA});
  const double deadline = p.now() + 60;
  EXPECT_EQ(p.waitKeyUntil(deadline), kA);
  EXPECT_LT(p.now(), deadline);
}

TEST_P(BackendContract, EveryKeyTypedComesOnceInOrderThroughPollsAndWaits) {
  const std::vector<Key> typed{kA, kEnter, kLeft, kB, kF2, kEsc, kA};
  Platform& p = open(typed);
  std::vector<Key> got;
  for (int turn = 0; turn < 1000 && got.size() < typed.size(); ++turn) {
    if (const Key k = p.pollKey(); !k.isNone()) got.push_back(k);
    if (got.size() == typed.size()) break;
    if (const Key k = p.waitKeyUntil(p.now() + 0.01); !k.isNone()) got.push_back(k);
  }
  EXPECT_EQ(got, typed);
  EXPECT_TRUE(p.pollKey().isNone());
  EXPECT_TRUE(p.waitKeyUntil(p.now() + 0.05).isNone());
}

TEST_P(BackendContract, ATonesStartWaitsForTheToneBeforeIt) {
  Platform& p = open();
  p.playTone(800, 0);  // the sound device, if any, opened before the clock is read
  const double start = p.now();
  p.playTone(440, 2);
  p.playTone(660, 2);
  EXPECT_GE(p.now() - start, 2 / kTicksPerSecond - GetParam().toneLead);
  p.playTone(0, 0);
}

TEST_P(BackendContract, AStopLetsTheNextToneStartAtOnce) {
  Platform& p = open();
  p.playTone(800, 0);
  const double start = p.now();
  p.playTone(440, kTicksPerSecond);  // a second
  p.playTone(0, 0);
  p.playTone(660, 1);
  EXPECT_LT(p.now() - start, 1.0);
  p.playTone(0, 0);
}

INSTANTIATE_TEST_SUITE_P(Backends, BackendContract, testing::ValuesIn(backends()),
                         [](const testing::TestParamInfo<Backend>& b) { return b.param.name; });

}  // namespace
}  // namespace pelmorvian
