// A backend wrapped so that every key the program takes is kept as a replayable key script.
#pragma once

#include <algorithm>
#include <cstdint>
#include <functional>
#include <optional>
#include <utility>
#include <vector>

#include "backends/common/key_script.h"
#include "console/platform.h"

namespace pelmorvian {

// A key the program took by polling is kept with {after N}: N counts the polls since the key
// before it, as the headless backend counts them, so a replay takes it at the same sample.
// Inner is the backend's type where it is known, so that a poll passes the layers without a call
// through the interface at each (in WebAssembly that costs more than a sample's drawing).
template <class Inner>
class BasicRecordingPlatform final : public Platform {
 public:
  explicit BasicRecordingPlatform(Inner& inner) : inner_(inner) {}

  void attach(const Framebuffer& framebuffer) override { inner_.attach(framebuffer); }
  Key pollKey() override {
    ++polls_;
    // Still set after the session ended inside the poll (closed, a signal): no handler here, as
    // one costs every poll a trip out of WebAssembly on the page.
    polling_ = true;
    const Key k = inner_.pollKey();
    polling_ = false;
    if (!k.isNone()) keep(k, polls_);
    return k;
  }
  Key waitKey() override {
    const Key k = inner_.waitKey();
    keep(k, 0);
    return k;
  }
  Key waitKeyUntil(double deadline) override {
    const Key k = inner_.waitKeyUntil(deadline);
    if (!k.isNone()) keep(k, 0);
    return k;
  }
  void playTone(int frequency, double ticks) override { inner_.playTone(frequency, ticks); }
  double now() override { return inner_.now(); }
  std::uint64_t pollsSincePicture() override { return inner_.pollsSincePicture(); }
  bool showsWhilePolling() override { return inner_.showsWhilePolling(); }

  // The keys the program took; once the session has ended, or as it ends (the X server gone,
  // nothing unwound), with where it ended when that was in the middle of a plot: the replay ends
  // at that poll too, on the part of the curve drawn by then.
  std::vector<ScriptKey> keys() const {
    std::vector<ScriptKey> all = keys_;
    if (const std::optional<ScriptKey> end = endedInPoll()) all.push_back(*end);
    return all;
  }
  // The session's end as a key, when it came out of a poll: at the poll of the last picture shown
  // (at the first poll, when none was shown since the key before).
  std::optional<ScriptKey> endedInPoll() const {
    if (!polling_) return std::nullopt;
    const std::uint64_t unseen = std::min(inner_.pollsSincePicture(), polls_ - 1);
    return ScriptKey{Key{}, polls_ - unseen};
  }
  // Also hands each key on as it is kept, for a recording that must survive however the program ends.
  void onKeep(std::function<void(const ScriptKey&)> listener) { listener_ = std::move(listener); }

 private:
  void keep(Key k, std::uint64_t after) {
    keys_.push_back({k, after});
    polls_ = 0;
    if (listener_) listener_(keys_.back());
  }

  Inner& inner_;
  std::vector<ScriptKey> keys_;
  std::uint64_t polls_ = 0;
  bool polling_ = false;
  std::function<void(const ScriptKey&)> listener_;
};

using RecordingPlatform = BasicRecordingPlatform<Platform>;

}  // namespace pelmorvian
