// The plot pass. Draws nothing yet.
#include "plot/plot_pass.h"

namespace pelmorvian {

void plotCurve(Grapher& /*g*/) {}

}  // namespace pelmorvian
