// The page's view of the curves, remade only when the functions change.
#include "app/page_curves.h"

#include <algorithm>
#include <limits>

#include "app/curve_sound.h"

namespace pelmorvian {

// Brings the cached traces up to date and returns them. The other readers, except names(), get
// their curves through here, so a change in the followed state is noticed at the next read. With
// no state the result is empty and made_ is cleared, which forces a fresh trace once a state is
// followed again.
const std::vector<CurveTrace>& PageCurves::curves() {
  if (!state_) {
    curves_.clear();
    made_ = false;
    features_.reset();
    return curves_;
  }
  const GrapherState& st = *state_;
  const auto same = [](const FunctionSlot& a, const FunctionSlot& b) {
    return a.type == b.type && a.amplitude == b.amplitude && a.period == b.period && a.hShift == b.hShift &&
           a.vShift == b.vShift;
  };
  // Slot 0 is not compared, so a change there alone keeps the old traces.
  const bool current = made_ && same(madeOf_[1], st.functions[1]) && same(madeOf_[2], st.functions[2]) &&
                       madeFor_[0] == st.currentFunction && madeFor_[1] == st.summation;
  if (!current) {
    curves_ = traceCurves(st);
    madeOf_ = st.functions;
    madeFor_[0] = st.currentFunction;
    madeFor_[1] = st.summation;
    made_ = true;
    // Features and sweeps derive from the traces, so both are dropped here and rebuilt when next
    // asked for.
    features_.reset();
    sweeps_.clear();
  }
  return curves_;
}

std::vector<std::string_view> PageCurves::names() const {
  std::vector<std::string_view> out;
  if (state_) {
    for (const TracedCurve c : shownCurves(*state_)) out.push_back(tracedCurveName(c));
  }
  return out;
}

const std::string& PageCurves::traceLine(std::size_t curve, int fromX, int toX, bool spoken) {
  const std::vector<CurveTrace>& c = curves();
  // The returned reference is to this one buffer, so the next call overwrites the text.
  line_.clear();
  if (curve < c.size()) {
    const int from = std::clamp(fromX, kTraceFirstX, kTraceLastX);
    const int to = std::clamp(toX, kTraceFirstX, kTraceLastX);
    line_ = spoken ? spokenTraceLine(c[curve], from, to) : pelmorvian::traceLine(c[curve], from, to);
  }
  return line_;
}

float PageCurves::valueAt(std::size_t curve, int x) {
  const std::vector<CurveTrace>& c = curves();
  if (curve >= c.size()) return std::numeric_limits<float>::quiet_NaN();
  // Clamping comes before the subtraction, so the index never goes negative: x at or below
  // kTraceFirstX reads element 0.
  return c[curve].y[static_cast<std::size_t>(std::clamp(x, kTraceFirstX, kTraceLastX) - kTraceFirstX)];
}

float PageCurves::hertzAt(std::size_t curve, int x) { return traceHertz(valueAt(curve, x)); }

const std::string& PageCurves::features() {
  const std::vector<CurveTrace>& made = curves();
  // Tested after curves(), which may just have reset it. An engaged but empty string counts as
  // made.
  if (features_) return *features_;
  std::string& out = features_.emplace();
  for (const CurveTrace& c : made) {
    const std::string f = curveFeatures(c);
    if (f.empty()) continue;
    if (!out.empty()) out += ' ';
    out += std::string(tracedCurveName(c.curve)) + ": " + f + ".";
  }
  return out;
}

const std::vector<float>& PageCurves::sweeps() {
  // curves() has to run first, as it empties sweeps_ when the traces are remade.
  if (curves().empty()) {
    sweeps_.clear();
  } else if (sweeps_.empty()) {
    const std::vector<AudioSweep> made = audioSweeps(curves_);
    sweeps_ = {static_cast<float>(made.size()), static_cast<float>(kTracePoints)};
    for (const AudioSweep& s : made) {
      sweeps_.insert(sweeps_.end(), s.hertz.begin(), s.hertz.end());
      for (const std::uint8_t t : s.ticks) sweeps_.push_back(t);
    }
  }
  return sweeps_;
}

}  // namespace pelmorvian
