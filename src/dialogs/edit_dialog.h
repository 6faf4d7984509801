// F7: the function edit dialog.
#pragma once

#include "model/grapher.h"

namespace pelmorvian {

// The choices of the edit menu, by the number typed for each.
enum class EditChoice { kType = 1, kAmplitude = 2, kPeriod = 3, kShifts = 4, kColorSet = 5 };

// Whether the question that `choice` asks takes `value` (the type's question is not a number's:
// any value; the shifts have no test).
bool editAccepts(EditChoice choice, float value);

// Changes one parameter of the primary or the secondary, or the colour set.
void editFunction(Grapher& g);

}  // namespace pelmorvian
