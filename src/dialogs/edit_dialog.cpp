// F7: the function edit dialog. Edits nothing yet.
#include "dialogs/edit_dialog.h"

namespace pelmorvian {

void editFunction(Grapher& /*g*/) {}

}  // namespace pelmorvian
