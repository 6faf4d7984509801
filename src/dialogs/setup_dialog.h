// F1: the function set-up dialog, and the function-type question it shares with F7.
#pragma once

#include "model/grapher.h"

namespace pelmorvian {

// Defines functions[currentFunction]: a primary, a linked secondary or a replacement primary.
void setUpFunction(Grapher& g);

// Asks on row 27 from the column until one of the six type names is typed (any case), and
// stores it upper-cased in functions[slot].type.
void readFunctionType(Grapher& g, float slot, float column);

}  // namespace pelmorvian
