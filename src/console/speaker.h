// Speaker: tones of a frequency in hertz for a duration in clock ticks, one after another.
#pragma once

#include "console/platform.h"
#include "console/program_end.h"

namespace pelmorvian {

class Speaker {
 public:
  explicit Speaker(Platform& platform) : platform_(platform) {}
  // Returns while the tone plays; a negative duration or a frequency of 1 to 36 is fatal.
  void sound(int frequency, double ticks) {
    if (!(ticks >= 0) || (frequency >= 1 && frequency <= 36) || frequency < 0) illegalFunctionCall();
    platform_.playTone(frequency, ticks);
  }

 private:
  Platform& platform_;
};

}  // namespace pelmorvian
