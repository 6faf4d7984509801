// F1: the function set-up dialog.
#include "dialogs/setup_dialog.h"

#include <optional>
#include <string>

#include "console/cp437.h"
#include "dialogs/function_questions.h"
#include "panels/side_panel.h"

namespace pelmorvian {

// Repeats the question until the name is known; the slot's type is written only then, so a refused
// answer leaves it as it was.
void readFunctionType(Grapher& g, float slotNumber, float column) {
  for (;;) {
    g.screen.locate(27, column);
    g.screen.spaces(25);
    // Printing the blanks moved the cursor, so it is set back for the prompt.
    g.screen.locate(27, column);
    std::string t = g.lineInput.inputText("FUNCTION TYPE:"_cp);
    for (char& c : t) {
      // parseFunctionType compares exactly with upper-case names: "sin" must become "SIN" to
      // match.
      if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    }
    answeredTone(g.speaker);
    if (const std::optional<FunctionType> type = parseFunctionType(t)) {
      slot(g.state, slotNumber).type = *type;
      acceptedTone(g.speaker);
      return;
    }
    g.lineInput.refuseLast();  // blanks an answer longer than the 25 cells
  }
}

void setUpFunction(Grapher& g) {
  Screen& s = g.screen;
  GrapherState& st = g.state;
  s.color(10);
  s.locate(26, 10);
  // A colour set above 0 tells that a primary has been set up, since that question comes last on
  // the primary's path.
  if (st.colorSet > 0) {
    s.printLine("SECONDARY FUNCTION:"_cp);
    st.currentFunction = 2;
    g.speaker.sound(100, 4);
    s.color(12);
    s.printLineAt(27, 8, "DO YOU WANT SECONDARY FUNCTION TO BE"_cp);
    s.locate(28, 8);
    const std::string answer = g.lineInput.inputText("LINKED WITH THE PRIMARY ONE (Y/N)?"_cp);
    // Any other answer, an empty one included, counts as no and leads to a new primary in slot 1.
    if (answer == "Y" || answer == "y") {
      st.link = 1;
    } else {
      st.link = 0;
      st.currentFunction = 1;
      s.color(10);
      // The trailing blanks cover the end of the longer secondary heading.
      s.printLineAt(26, 10, "PRIMARY FUNCTION:     "_cp);
    }
    // Shown once link and currentFunction are settled, so the panel has their final values.
    showStatus(g.screen, g.state);
    // Full blocks in colour 0 wipe the question from rows 27 and 28 to make room for the
    // parameters.
    s.color(0);
    s.printLineAt(27, 1, "████████████████████████████████████████████████████████"_cp);
    s.print("████████████████████████████████████████████████████████"_cp);
  } else {
    s.printLine("PRIMARY FUNCTION:"_cp);
    st.currentFunction = 1;
  }

  s.color(15);
  const float n = st.currentFunction;
  FunctionSlot& f = slot(st, n);
  // Must come before the amplitude: it blanks 25 cells from column 2, up to column 26, and the
  // amplitude's prompt starts at 24.
  readFunctionType(g, n, 2);
  f.amplitude = askReal(g, 27, 24, "AMPLITUDE:"_cp, isAmplitude);
  f.period = askReal(g, 27, 42, "PERIOD:"_cp, isPeriod);
  askShifts(g, f, 28, 2, "HORIZ. & VERT. SHIFT:"_cp);
  // A linked secondary keeps the colour set chosen with the primary.
  if (st.currentFunction == 1) {
    st.colorSet = askReal(g, 28, 35, "COLOR SET (1-6):"_cp, isColorSet);
  }
}

}  // namespace pelmorvian
