// Paces the program's non-waiting polls to a rate, so a plot is drawn visibly.
#pragma once

#include <cstdint>

namespace pelmorvian {

class PollPacer {
 public:
  // Polls per second; 0 or less: unpaced.
  explicit PollPacer(long rate) : rate_(rate) {}

  // Seconds to sleep before the poll made at time now (seconds); counts the poll.
  double delayBefore(double now) {
    if (rate_ <= 0) return 0;
    const double due = start_ + static_cast<double>(polls_) / static_cast<double>(rate_);
    double delay = 0;
    if (now > due + kRestartAfter) {  // after a pause, start counting afresh instead of catching up
      start_ = now;
      polls_ = 0;
    } else if (due - now >= kShortestSleep) {
      delay = due - now;
    }
    ++polls_;
    return delay;
  }

 private:
  static constexpr double kRestartAfter = 0.05;
  static constexpr double kShortestSleep = 0.001;

  long rate_;
  double start_ = 0;
  std::uint64_t polls_ = 0;
};

}  // namespace pelmorvian
