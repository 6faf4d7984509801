// Side panel and title.
#include "panels/side_panel.h"

#include <cmath>

#include "console/cp437.h"

namespace pelmorvian {
namespace {

// Draws the panel's fixed parts once at start-up: swatches, labels, equation and title. The values
// beside the labels are written again by showStatus on each pass of the command loop, and F6
// blanks the legend cells before it does so.
void printFlag(Screen& s, int row, int column, float flag) {
  s.printLineAt(row, column, flag == 1 ? "ON "_cp : "OFF"_cp);
}

}  // namespace

void drawSidePanel(Screen& s) {
  float x = 500, y = 380;
  for (int c = 0; c <= 15; ++c) {
    if (c != 0 && c != 7 && c != 8 && c != 15) {
      s.fillBox(x, y, x + 14, y + 14, c);
      s.box(x, y, x + 14, y + 14, 8);
      x += 20;
    }
    // Colours 1 to 6 fill the first row, and 9 to 14 start again at 500 in the second.
    if (c == 6) {
      x = 500;
      y += 20;
    }
  }

  s.color(15);
  s.locate(24, 1);
  s.tab(16);
  s.printLine("Equation:  Y = a + b f(cΘ - d)"_cp);
  s.locate(25, 1);
  s.tab(16);
  s.printLine("where f() = sin, cos, tan, csc, sec, cot"_cp);

  struct Label {
    int row;
    std::string_view text;
  };
  static constexpr Label kLabels[] = {
      {2, "Function:"_cp}, {5, "Amp.:"_cp},     {8, "Period:"_cp},     {11, "H. shift:"_cp}, {14, "V. shift:"_cp},
      {17, "Density:"_cp}, {19, "Connect:"_cp}, {21, "Summation:"_cp}, {23, "Link:"_cp},
  };
  for (const Label& label : kLabels) {
    s.printLineAt(label.row, 1, label.text);
  }

  s.color(7);
  s.printLineAt(28, 60, "Pelmorvian  Function"_cp);
  s.locate(29, 60);
  s.print("Grapher V1.2H/092891"_cp);  // no line end: it would scroll
  s.box(464, 431, 639, 464, 15);
  s.locate(1, 1);
}

void blankLegendCell(Screen& screen, int row) {
  screen.locate(row, 2);
  // Nine blanks from column 2 reach column 10 and stop short of the frame line at pixel 80.
  screen.spaces(9);
  screen.lineEnd();
}

void showStatus(Screen& s, const GrapherState& st) {
  // The panel takes the colour of the current set, rounded to a whole number, or 7 while no set is
  // chosen.
  s.color(st.colorSet != 0 ? std::nearbyint(st.colorSet) : 7);
  s.locate(18, 2);
  s.printNumber(st.density, false);
  s.print(" "_cp);
  printFlag(s, 20, 3, st.connection);
  printFlag(s, 22, 3, st.summation);
  printFlag(s, 23, 7, st.link);
}

}  // namespace pelmorvian
