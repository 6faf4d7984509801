// A goal's curves against the state's, sample by sample as the plot draws them.
#include "plot/curve_goal.h"

#include <cmath>

#include "plot/curve_evaluation.h"

namespace pelmorvian {

bool sameCurve(const FunctionSlot& a, const FunctionSlot& b, const GraphArea& area) {
  if (!isDefined(a) || !isDefined(b)) return !isDefined(a) && !isDefined(b);
  const float dpr = degreesPerRadian();
  const SampleGrid grid = makeSampleGrid(1, area);
  const CurveCoefficients ca = makeCurveCoefficients(a, area);
  const CurveCoefficients cb = makeCurveCoefficients(b, area);
  for (float x = grid.firstX; x <= grid.lastX; x += grid.xStep) {
    const float sa = evaluateSample(ca, a.type, x, dpr);
    const float sb = evaluateSample(cb, b.type, x, dpr);
    const bool shown = isVisible(sa, area);
    if (shown != isVisible(sb, area)) return false;
    // The row the screen rounds a dot to, ties to even (the default rounding).
    if (shown && std::nearbyint(screenYReference(sa, area)) != std::nearbyint(screenYReference(sb, area))) {
      return false;
    }
  }
  return true;
}

bool goalMet(const GrapherState& state, const CurveGoal& goal) {
  if (isDefined(goal.primary) && !sameCurve(state.functions[1], goal.primary, state.graphArea)) return false;
  if (!isDefined(goal.secondary)) return true;
  const bool linked = state.currentFunction == 2 && state.link == 1;
  return linked && sameCurve(state.functions[2], goal.secondary, state.graphArea);
}

}  // namespace pelmorvian
