// Headless backend: keys from a script, tones logged, virtual time, nothing shown.
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "backends/common/key_script.h"
#include "backends/common/pacing.h"
#include "console/platform.h"

namespace pelmorvian {

struct Tone {
  int frequency = 0;
  double ticks = 0;
  friend bool operator==(const Tone&, const Tone&) = default;
};

class HeadlessPlatform final : public Platform {
 public:
  using CaptionSink = std::function<void(std::string_view caption)>;
  // Each caption of `marks` goes to `captions` as the run reaches it; pauses are passed over.
  explicit HeadlessPlatform(std::vector<ScriptKey> keys, std::vector<ScriptMark> marks = {}, CaptionSink captions = {});

  void attach(const Framebuffer& framebuffer) override { framebuffer_ = &framebuffer; }
  // A key held back by {after N} comes at the N-th call since the previous key was taken.
  Key pollKey() override;
  // The next key; with none left the run ends.
  Key waitKey() override;
  // The next key at once, or, with none left, Key{} once the clock has reached the deadline.
  Key waitKeyUntil(double deadline) override;
  void playTone(int frequency, double ticks) override;
  double now() override { return clock_; }
  bool showsWhilePolling() override { return false; }

  const std::vector<Tone>& tones() const { return tones_; }
  std::size_t keysLeft() const { return keys_.size(); }
  const Framebuffer* framebuffer() const { return framebuffer_; }

 private:
  Key take();
  void reach(std::size_t key);

  std::deque<ScriptKey> keys_;
  std::vector<ScriptMark> marks_;
  CaptionSink captions_;
  std::size_t taken_ = 0;
  std::size_t nextMark_ = 0;
  std::uint64_t pollsSinceKey_ = 0;
  std::vector<Tone> tones_;
  double clock_ = 0;
  ToneTimeline toneTimeline_;
  const Framebuffer* framebuffer_ = nullptr;
};

// "800 1": the tones log, one line per tone.
std::string formatTones(const std::vector<Tone>& tones);

}  // namespace pelmorvian
