// Goals of a lesson against the grapher's state.
#include "app/lesson_goals.h"

#include <array>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "dialogs/edit_dialog.h"
#include "model/function_type.h"

namespace pelmorvian {
namespace {

// A type name that parseFunctionType does not know gives a default slot instead of an error.
// goalState and keysToMeet therefore test each slot with isDefined before they use it.
FunctionSlot slotOf(const GoalFunction& f) {
  const std::optional<FunctionType> type = parseFunctionType(f.type);
  if (!type) return {};
  return {*type, f.amplitude, f.period, f.hShift, f.vShift};
}

// The shortest text that reads back as the same single (to_chars of a float is not in every library).
std::string number(float v) {
  std::array<char, 64> buf{};
  // Decimals as they are typed, where few do; otherwise the fewest digits with an exponent.
  for (int decimals = 0; decimals <= 6 && std::fabs(v) < 1e7F; ++decimals) {
    // Each try is read back with strtof and kept only if it gives the same float: 0.5 fails as "0"
    // and passes as "0.5", while 1e-7 fails at all seven precisions and falls through to the
    // exponent form.
    std::snprintf(buf.data(), buf.size(), "%.*f", decimals, static_cast<double>(v));
    if (std::strtof(buf.data(), nullptr) == v) return buf.data();
  }
  // Nine significant digits are enough for any float to read back unchanged. The bound also ends
  // the loop for a NaN, which equals nothing, not even itself.
  for (int digits = 1;; ++digits) {
    std::snprintf(buf.data(), buf.size(), "%.*g", digits, static_cast<double>(v));
    if (digits >= 9 || std::strtof(buf.data(), nullptr) == v) return buf.data();
  }
}

std::string words(const GoalFunction& f) {
  return f.type + ' ' + number(f.amplitude) + ' ' + number(f.period) + ' ' + number(f.hShift) + ',' + number(f.vShift);
}

std::string answer(const std::string& text) { return text + "{Enter}"; }

std::string choose(EditChoice choice) { return answer(std::to_string(static_cast<int>(choice))); }

// F7 edits that turn `now` into `want`, the function chooser first where there are two.
std::string edits(const FunctionSlot& now, const FunctionSlot& want, const std::string& chooser) {
  std::string keys;
  // Each differing field gets a whole F7 dialog of its own, so the chooser is typed again every
  // time. Equal slots give an empty string.
  const auto edit = [&](EditChoice choice, const std::string& value) {
    keys += "{F7}" + chooser + choose(choice) + answer(value);
  };
  if (now.type != want.type) edit(EditChoice::kType, std::string(functionTypeName(want.type)));
  if (now.amplitude != want.amplitude) edit(EditChoice::kAmplitude, number(want.amplitude));
  if (now.period != want.period) edit(EditChoice::kPeriod, number(want.period));
  // Both shifts go in one answer, so the unchanged one must be typed too: from 0,1 to 90,1 the
  // value is "90,1".
  if (now.hShift != want.hShift || now.vShift != want.vShift) {
    edit(EditChoice::kShifts, number(want.hShift) + ',' + number(want.vShift));
  }
  return keys;
}

std::string setUp(const GoalFunction& f) {
  return answer(f.type) + answer(number(f.amplitude)) + answer(number(f.period)) +
         answer(number(f.hShift) + ',' + number(f.vShift));
}

}  // namespace

CurveGoal curveGoal(const ScriptGoal& goal) { return {slotOf(goal.primary), slotOf(goal.secondary)}; }

bool goalMet(const GrapherState& state, const ScriptGoal& goal) { return goalMet(state, curveGoal(goal)); }

std::string goalTask(const ScriptGoal& goal, std::string_view caption) {
  if (!caption.empty()) return std::string(caption);
  if (!goal.secondary.asked()) return "Make the primary match the dotted curve";
  if (!goal.primary.asked()) return "Make the secondary match the dotted curve";
  return "Make the primary and the secondary match the dotted curves";
}

std::string goalWords(const ScriptGoal& goal) {
  std::string out;
  if (goal.primary.asked()) out = "primary " + words(goal.primary);
  if (goal.secondary.asked()) out += (out.empty() ? "" : " and ") + ("secondary " + words(goal.secondary));
  return out;
}

GrapherState goalState(const ScriptGoal& goal, const GrapherState& now) {
  GrapherState st = now;
  const CurveGoal curves = curveGoal(goal);
  // Slot 1 holds the primary and slot 2 the secondary; one the goal does not ask for keeps what
  // `now` had.
  if (isDefined(curves.primary)) st.functions[1] = curves.primary;
  st.currentFunction = 1;
  st.link = 0;
  // These values of currentFunction and link are the ones keysToMeet takes to mean a linked
  // secondary.
  if (isDefined(curves.secondary)) {
    st.functions[2] = curves.secondary;
    st.currentFunction = 2;
    st.link = 1;
  }
  st.summation = 0;
  st.connection = 0;
  return st;
}

std::string keysToMeet(const GrapherState& state, const ScriptGoal& goal) {
  const CurveGoal want = curveGoal(goal);
  // A second function that is defined but not linked and current counts as absent, so the
  // secondary is then set up through F1, not edited.
  const bool linked = state.currentFunction == 2 && state.link == 1 && isDefined(state.functions[2]);
  std::string keys;
  bool primary = isDefined(state.functions[1]);
  if (isDefined(want.primary)) {
    if (primary) {
      // With two functions the chooser comes first: Enter alone takes the secondary, so Left is
      // needed to reach the primary.
      keys += edits(state.functions[1], want.primary, linked ? "{Left}{Enter}" : "");
    } else {
      // The first function asks for its colour set last.
      keys += "{F1}" + setUp(goal.primary) + answer("1");
      // The keys so far will have made a primary by now, so the secondary's can follow in the same
      // script.
      primary = true;
    }
  }
  // Without a primary, present or just typed, no keys are given for the secondary.
  if (isDefined(want.secondary) && primary) {
    if (linked) {
      keys += edits(state.functions[2], want.secondary, "{Enter}");
    } else {
      keys += "{F1}" + answer("y") + setUp(goal.secondary);
    }
  }
  return keys;
}

}  // namespace pelmorvian
