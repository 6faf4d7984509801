// F1: the function set-up dialog. Asks nothing yet; the questions come with the curves.
#include "dialogs/setup_dialog.h"

namespace pelmorvian {

void setUpFunction(Grapher& /*g*/) {}

}  // namespace pelmorvian
