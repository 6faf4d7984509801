// An audio trace as sound: mono 16-bit PCM and the WAV file that holds it.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "backends/common/audio_sweep.h"

namespace pelmorvian {

// The sweeps one after another, each `seconds` long, with kSweepGapSeconds of silence between, at
// kAudioTraceRate: a sine of the sweep's pitch above the axis, a hollow wave (odd harmonics)
// below it, faded in and out over kSoundFadeSeconds wherever sound starts or stops, the sweep's
// own ends included, and a short tick at each zero.
std::vector<std::int16_t> audioTraceSamples(const std::vector<AudioSweep>& sweeps, double seconds = kSweepSeconds);

// A RIFF WAVE file of mono 16-bit PCM samples.
std::string wavFile(const std::vector<std::int16_t>& samples, int rate);

}  // namespace pelmorvian
