// Square-wave tones on an SDL audio device, synthesised in its callback, and a recorded sound
// (an audio trace) mixed over them.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "console/result.h"

namespace pelmorvian {

// Keeps libasound's messages off stderr for the rest of the run, when it is loaded: SDL's ALSA
// driver has it print many lines for a failure the program reports in one. Call it before SDL's
// audio starts (an SDL linked with libasound) and again before the device opens (one that loads it).
void silenceAlsaMessages();

class SdlTonePlayer {
 public:
  SdlTonePlayer();
  ~SdlTonePlayer();
  SdlTonePlayer(const SdlTonePlayer&) = delete;
  SdlTonePlayer& operator=(const SdlTonePlayer&) = delete;

  // Needs SDL's audio subsystem; fails with SDL's reason when no device opens.
  Outcome open();
  // Starts a tone now, replacing any that plays; frequency 0 is a rest.
  void start(int frequency, double seconds);
  // True while a tone plays.
  bool busy() const;
  void stop();
  // Starts mono samples at `rate` a second now, replacing any that play; tones go on beside them.
  void playSound(std::vector<std::int16_t> samples, int rate);
  // True while such a sound plays.
  bool soundPlaying() const;
  void stopSound();
  // Closes the device; also done on destruction. SDL must still be initialised.
  void close();
  int sampleRate() const;

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace pelmorvian
