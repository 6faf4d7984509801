// The plotted curves as an audio trace: the sweeps the headless run writes and the page plays.
#pragma once

#include <vector>

#include "backends/common/audio_sweep.h"
#include "model/grapher_state.h"
#include "plot/curve_trace.h"

namespace pelmorvian {

// One sweep per curve the graph shows, in trace order; none when no function is defined.
std::vector<AudioSweep> audioSweeps(const GrapherState& state);
std::vector<AudioSweep> audioSweeps(const std::vector<CurveTrace>& curves);

}  // namespace pelmorvian
