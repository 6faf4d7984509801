// Headless backend: keys from a script, tones logged, virtual time, nothing shown.
#pragma once

#include <cstdint>
#include <deque>
#include <string>
#include <vector>

#include "backends/common/key_script.h"
#include "console/platform.h"

namespace pelmorvian {

struct Tone {
  int frequency = 0;
  double ticks = 0;
  friend bool operator==(const Tone&, const Tone&) = default;
};

class HeadlessPlatform final : public Platform {
 public:
  explicit HeadlessPlatform(std::vector<ScriptKey> keys);

  void attach(const Framebuffer& framebuffer) override { framebuffer_ = &framebuffer; }
  // A key held back by {after N} comes at the N-th call since the previous key was taken.
  Key pollKey() override;
  // The next key; with none left the run ends.
  Key waitKey() override;
  // The next key at once, or, with none left, Key{} once the clock has reached the deadline.
  Key waitKeyUntil(double deadline) override;
  void playTone(int frequency, double ticks) override;
  double now() override { return clock_; }

  const std::vector<Tone>& tones() const { return tones_; }
  std::size_t keysLeft() const { return keys_.size(); }
  const Framebuffer* framebuffer() const { return framebuffer_; }

 private:
  Key take();

  std::deque<ScriptKey> keys_;
  std::uint64_t pollsSinceKey_ = 0;
  std::vector<Tone> tones_;
  double clock_ = 0;
  double toneEnd_ = 0;
  const Framebuffer* framebuffer_ = nullptr;
};

// "800 1": the tones log, one line per tone.
std::string formatTones(const std::vector<Tone>& tones);

}  // namespace pelmorvian
