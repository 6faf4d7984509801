// Whether a curve the grapher draws is the one a goal asks for.
#pragma once

#include "model/grapher_state.h"

namespace pelmorvian {

// The curves a student is to reach; a slot of type kNone is not asked for.
struct CurveGoal {
  FunctionSlot primary;
  FunctionSlot secondary;  // linked to the primary
};

// Whether two functions draw the same curve: at every sample of the density-1 grid both are
// visible or both not, and where visible they fall on the same pixel row. An undefined slot draws
// nothing and equals only another undefined one.
bool sameCurve(const FunctionSlot& a, const FunctionSlot& b, const GraphArea& area);

// Whether the state draws what the goal asks for: its primary, and its linked secondary where the
// goal asks for one.
bool goalMet(const GrapherState& state, const CurveGoal& goal);

}  // namespace pelmorvian
