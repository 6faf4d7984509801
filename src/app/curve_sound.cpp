// The traced curves turned into sweeps: pitch per degree, a tick at each zero.
#include "app/curve_sound.h"

namespace pelmorvian {

std::vector<AudioSweep> audioSweeps(const GrapherState& state) { return audioSweeps(traceCurves(state)); }

std::vector<AudioSweep> audioSweeps(const std::vector<CurveTrace>& curves) {
  std::vector<AudioSweep> sweeps;
  for (const CurveTrace& c : curves) {
    AudioSweep& s = sweeps.emplace_back();
    s.hertz.reserve(kTracePoints);
    s.ticks.reserve(kTracePoints);
    for (std::size_t k = 0; k < kTracePoints; ++k) {
      s.hertz.push_back(traceHertz(c.y[k]));
      s.ticks.push_back((c.marks[k] & kZeroMark) ? 1 : 0);
    }
  }
  return sweeps;
}

}  // namespace pelmorvian
