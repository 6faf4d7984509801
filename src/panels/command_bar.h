// The message area (rows 26 to 29, columns 1 to 56) and the F1 to F8 command bar in it.
#pragma once

#include "console/screen.h"

namespace pelmorvian {

inline constexpr int kMessageFirstRow = 26;
inline constexpr int kMessageLastRow = 29;
inline constexpr int kMessageLastColumn = 56;

// Dialogs answer on the area's rows; a line end on row 29 scrolls the area alone.
inline constexpr ScrollArea kMessageScrollArea{kMessageFirstRow, 1, kMessageLastColumn};

// Blanks the area; the cursor ends at row 29, column 57.
void clearMessageArea(Screen& screen);
// Leaves the text colour at 14.
void showCommandBar(Screen& screen);

}  // namespace pelmorvian
