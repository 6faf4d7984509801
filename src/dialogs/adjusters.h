// F2, F3, F4: the density adjuster and the connection and summation toggles.
#pragma once

#include "model/grapher.h"

namespace pelmorvian {

void adjustDensity(Grapher& g);
void toggleConnection(Grapher& g);
void toggleSummation(Grapher& g);

}  // namespace pelmorvian
