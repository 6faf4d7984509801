// What the page's Explore panel, Trace and Listen read of the run at its command bar: the
// functions as numbers, the traced curves, their lines and their sweeps.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "model/grapher_state.h"
#include "plot/curve_trace.h"

namespace pelmorvian {

class PageCurves {
 public:
  // The run whose state is read, or none between runs.
  void follow(const GrapherState* state) { state_ = state; }

  // The names of the curves the graph shows ("Primary", ...), without tracing them.
  std::vector<std::string_view> names() const;
  // The trace's line on moving along a curve from `fromX` to `toX` (whole degrees, clamped to the
  // graph), as the page shows it or, when `spoken`, as it is said; "" for no such curve.
  const std::string& traceLine(std::size_t curve, int fromX, int toX, bool spoken = false);
  // A curve's value at a whole degree in units, NaN where undefined or for no such curve.
  float valueAt(std::size_t curve, int x);
  // A curve's pitch at a whole degree, 0 for silence or no such curve.
  float hertzAt(std::size_t curve, int x);
  // Each curve's features in a sentence, "Primary: zeros at ...", the curves one after another.
  const std::string& features();
  // The sweeps of all curves, laid out for the page as numbers: the count of curves and the points
  // of a sweep, then per curve its pitches, then its ticks (1 or 0).
  const std::vector<float>& sweeps();

 private:
  const std::vector<CurveTrace>& curves();

  const GrapherState* state_ = nullptr;
  // What the curves were made of: remade only when that changes.
  std::array<FunctionSlot, 3> madeOf_{};
  float madeFor_[2] = {0, 0};  // currentFunction, summation
  bool made_ = false;
  std::vector<CurveTrace> curves_;
  std::string line_;
  std::optional<std::string> features_;  // made again with the curves
  std::vector<float> sweeps_;
};

}  // namespace pelmorvian
