// A backend wrapped so that every key the program takes is kept as a replayable key script.
#pragma once

#include <cstdint>
#include <functional>
#include <utility>
#include <vector>

#include "backends/headless/key_script.h"
#include "console/platform.h"

namespace pelmorvian {

// A key the program took by polling is kept with {after N}: N counts the polls since the key
// before it, as the headless backend counts them, so a replay takes it at the same sample.
class RecordingPlatform final : public Platform {
 public:
  explicit RecordingPlatform(Platform& inner) : inner_(inner) {}

  void attach(const Framebuffer& framebuffer) override { inner_.attach(framebuffer); }
  void present() override { inner_.present(); }
  Key pollKey() override {
    ++polls_;
    Key k;
    polling_ = true;
    try {
      k = inner_.pollKey();
      polling_ = false;
    } catch (const ProgramEnd&) {
      polling_ = false;
      // Ended in the middle of a plot (closed, a signal): the replay ends at this poll too, on
      // the part of the curve drawn by then.
      keep(Key{}, polls_);
      throw;
    }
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

  const std::vector<ScriptKey>& keys() const { return keys_; }
  // The keys so far of a session that ends right now, from wherever it is (the process cannot
  // unwind): inside a poll, the replay ends at that poll.
  std::vector<ScriptKey> keysEndingHere() const {
    std::vector<ScriptKey> all = keys_;
    if (polling_) all.push_back({Key{}, polls_});
    return all;
  }
  // Also hands each key on as it is kept, for a recording that must survive however the program ends.
  void onKeep(std::function<void(const ScriptKey&)> listener) { listener_ = std::move(listener); }

 private:
  void keep(Key k, std::uint64_t after) {
    keys_.push_back({k, after});
    polls_ = 0;
    if (listener_) listener_(keys_.back());
  }

  Platform& inner_;
  std::vector<ScriptKey> keys_;
  std::uint64_t polls_ = 0;
  bool polling_ = false;
  std::function<void(const ScriptKey&)> listener_;
};

}  // namespace pelmorvian
