// F7: the function edit dialog.
#pragma once

#include "model/grapher.h"

namespace pelmorvian {

// Changes one parameter of the primary or the secondary, or the colour set.
void editFunction(Grapher& g);

}  // namespace pelmorvian
