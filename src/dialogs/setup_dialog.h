// F1: the function set-up dialog.
#pragma once

#include "core/grapher.h"

namespace pelmorvian {

// Defines functions[currentFunction]: a primary, a linked secondary or a replacement primary.
void setUpFunction(Grapher& g);

}  // namespace pelmorvian
