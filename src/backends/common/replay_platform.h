// A key script replayed at a visible pace on an interactive backend, then the keyboard handed over.
#pragma once

#include <algorithm>
#include <cstdint>
#include <deque>
#include <vector>

#include "backends/common/key_script.h"
#include "console/platform.h"
#include "console/program_end.h"

namespace pelmorvian {

// Script keys come as the headless backend gives them: a plain key when the program waits (after
// a pause, so the user can follow), one held back by {after N} at the N-th poll since the key
// before it. A key the user presses meanwhile ends the replay and is taken as the user's.
// Inner is the backend's type where it is known (see BasicRecordingPlatform).
template <class Inner>
class BasicReplayPlatform final : public Platform {
 public:
  BasicReplayPlatform(Inner& inner, std::vector<ScriptKey> keys, double pauseSeconds)
      : inner_(inner), keys_(keys.begin(), keys.end()), pause_(pauseSeconds) {}

  void attach(const Framebuffer& framebuffer) override { inner_.attach(framebuffer); }
  Key pollKey() override {
    ++polls_;
    const Key user = inner_.pollKey();
    if (!user.isNone()) return fromUser(user);
    if (!keys_.empty() && keys_.front().after > 0 && polls_ >= keys_.front().after) return fromScript();
    return {};
  }
  Key waitKey() override {
    if (keys_.empty()) return inner_.waitKey();
    const Key user = inner_.waitKeyUntil(inner_.now() + pause_);
    if (!user.isNone()) return fromUser(user);
    return fromScript();
  }
  Key waitKeyUntil(double deadline) override {
    if (keys_.empty()) return inner_.waitKeyUntil(deadline);
    const Key user = inner_.waitKeyUntil(std::min(deadline, inner_.now() + pause_));
    if (!user.isNone()) return fromUser(user);
    if (inner_.now() < deadline) return fromScript();
    return {};
  }
  void playTone(int frequency, double ticks) override { inner_.playTone(frequency, ticks); }
  double now() override { return inner_.now(); }

  bool replaying() const { return !keys_.empty(); }

 private:
  Key fromUser(Key k) {
    keys_.clear();
    polls_ = 0;
    return k;
  }
  Key fromScript() {
    const ScriptKey k = keys_.front();
    keys_.pop_front();
    polls_ = 0;
    if (k.ends()) throw ProgramEnd{0, {}};  // where the recorded session ended
    return k.key;
  }

  Inner& inner_;
  std::deque<ScriptKey> keys_;
  double pause_;
  std::uint64_t polls_ = 0;
};

using ReplayPlatform = BasicReplayPlatform<Platform>;

}  // namespace pelmorvian
