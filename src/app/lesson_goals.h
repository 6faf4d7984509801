// A lesson's goals as the front ends and a check use them: the curves asked for, whether the
// grapher's state meets them, the task in words and the keys that meet one.
#pragma once

#include <string>
#include <string_view>

#include "backends/common/key_script.h"
#include "model/grapher_state.h"
#include "plot/curve_goal.h"

namespace pelmorvian {

// The goal's functions as the grapher holds functions.
CurveGoal curveGoal(const ScriptGoal& goal);

// Whether the curves the state draws are the goal's.
bool goalMet(const GrapherState& state, const ScriptGoal& goal);

// What the page asks: the caption just before the goal, or "Make the primary match the dotted
// curve" (the secondary, or both, for goals that ask for them).
std::string goalTask(const ScriptGoal& goal, std::string_view caption);

// The goal's functions as F1 takes them: "primary SIN 2 360 90,1 and secondary ...".
std::string goalWords(const ScriptGoal& goal);

// A state that draws the goal's curves: its primary (the state's own where the goal asks for a
// secondary only) and its linked secondary.
GrapherState goalState(const ScriptGoal& goal, const GrapherState& now);

// The keys a user would type to meet the goal from this state, as key script text: F7 edits of a
// function there is, F1 for one there is not.
std::string keysToMeet(const GrapherState& state, const ScriptGoal& goal);

}  // namespace pelmorvian
