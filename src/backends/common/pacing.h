// What every backend times the same way: work done at most once an interval (a picture while the
// program works, the page's turn) and the tones one after another.
#pragma once

#include <algorithm>
#include <limits>

#include "console/platform.h"

namespace pelmorvian {

// Due once `interval` seconds have passed since it was last done; due at once before that.
class Throttle {
 public:
  explicit Throttle(double interval) : interval_(interval) {}
  void setInterval(double seconds) { interval_ = seconds; }
  bool due(double now) const { return now - last_ >= interval_; }
  void done(double now) { last_ = now; }

 private:
  double interval_;
  double last_ = -std::numeric_limits<double>::infinity();
};

// A picture at most once a frame of a 60 Hz display while the program works.
inline constexpr double kFrameInterval = 1.0 / 60;

// Each tone starts when the one before it ends; a stop ends it at once.
class ToneTimeline {
 public:
  // Seconds from now until the tone playing ends; 0 when none plays.
  double waitBefore(double now) const { return std::max(0.0, end_ - now); }
  bool busy(double now) const { return now < end_; }
  // A tone of `ticks` (0: a stop) starts at now; its seconds.
  double start(double now, double ticks) {
    const double seconds = ticks / kTicksPerSecond;
    end_ = now + seconds;
    return seconds;
  }

 private:
  double end_ = 0;
};

}  // namespace pelmorvian
