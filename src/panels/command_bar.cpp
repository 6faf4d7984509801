// Command bar and message area.
#include "panels/command_bar.h"

#include "console/cp437.h"

namespace pelmorvian {

// Blanks the message rows and writes the list of function keys into them. The command loop clears
// first and then shows the bar, as the bar does not wipe the old text around it.
void clearMessageArea(Screen& screen) {
  for (int row = kMessageFirstRow; row <= kMessageLastRow; ++row) {
    screen.locate(row, 1);
    screen.spaces(kMessageLastColumn);
  }
}

void showCommandBar(Screen& s) {
  s.color(11);
  s.printLineAt(26, 8, " F1   SET UP A FUNCTION   F2   CHANGE DENSITY"_cp);
  s.printLineAt(27, 8, " F3   TOGGLE CONNECTION   F4   TOGGLE SUMMATION"_cp);
  s.printLineAt(28, 8, " F5   CLEAR GRAPH         F6   CLEAR ALL"_cp);
  s.printAt(29, 8, " F7   EDIT FUNCTION       F8   QUIT"_cp);

  s.color(14);
  static constexpr int kColumns[] = {8, 11, 33, 36};
  for (int row = 26; row <= 29; ++row) {
    // The marks fall on blanks in the texts above, so " F1 " from column 8 becomes "[F1]".
    for (const int column : kColumns) {
      // Rows 28 and 29 close their second key name with a brace.
      const std::string_view mark =
          column == 8 || column == 33 ? "["_cp : (row >= 28 && column == 36 ? "}"_cp : "]"_cp);
      s.locate(row, column);
      // A line end on the last row would scroll the area, so row 29 is printed without one.
      if (row == 29) {
        s.print(mark);
      } else {
        s.printLine(mark);
      }
    }
  }
}

}  // namespace pelmorvian
