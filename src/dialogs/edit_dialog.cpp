// F7: the function edit dialog.
#include "dialogs/edit_dialog.h"

#include "console/cp437.h"
#include "dialogs/function_questions.h"
#include "dialogs/setup_dialog.h"
#include "panels/color_marker.h"
#include "panels/command_bar.h"

namespace pelmorvian {
namespace {

// Puts the refusal on rows 27 and 28 and holds it there until Esc. The command's name stands in
// colour 15 between two pieces in 12.
void noFunctionError(Grapher& g) {
  Screen& s = g.screen;
  g.speaker.sound(100, 4);
  s.color(12);
  s.printLineAt(27, 5, "ERROR!  NO FUNCTION HAS BEEN DEFINED YET.  USE"_cp);
  s.printAt(28, 5, "'"_cp);
  s.color(15);
  s.print("SET UP A FUNCTION"_cp);
  s.color(12);
  s.printLine("' FIRST.    PRESS ESC."_cp);
  // The observer, if there is one, is told before the wait for Esc blocks.
  if (RunObserver* const o = g.observer()) o->error("ERROR!  NO FUNCTION HAS BEEN DEFINED YET."_cp);
  g.keyboard.waitForEsc();
}

// Repaints both digits in the same cells, the chosen one in 15 and the other in 8, so a change of
// choice needs no erasing.
void showChoice(Screen& s, float slotNumber) {
  s.locate(28, 40);
  s.color(slotNumber == 1 ? 15 : 8);
  s.printNumber(1, false);
  s.print("       "_cp);
  s.color(slotNumber == 2 ? 15 : 8);
  s.printNumber(2, true);
}

// With a linked secondary: Right and Left switch between 1 and 2, Enter confirms.
float chooseFunction(Grapher& g) {
  Screen& s = g.screen;
  s.printLine("   USE ARROWS TO CHOOSE FUNCTION"_cp);
  s.print("   TO EDIT.  "_cp);
  s.print(kEnterGlyph);
  s.printLine(" WHEN DONE."_cp);
  s.locate(28, 40);
  s.color(15);
  s.printNumber(1, false);
  s.print("       "_cp);
  s.printNumber(2, true);
  // The caller comes here only when the current function is 2, so the secondary is highlighted
  // first.
  float slotNumber = g.state.currentFunction;
  for (;;) {
    showChoice(s, slotNumber);
    const Key k = g.keyboard.waitForEnterOrExtended();
    // The wait returns on Enter or an extended key, so a key that is not extended is the
    // confirmation.
    if (!k.isExtended()) return slotNumber;
    if (k.is(ScanCode::kRight)) slotNumber += 1;
    if (k.is(ScanCode::kLeft)) slotNumber -= 1;
    if (!k.is(ScanCode::kRight) && !k.is(ScanCode::kLeft)) g.keyboard.ignore(k);
    // The choice wraps round: Right from 2 gives 3 and then 1, Left from 1 gives 0 and then 2.
    if (slotNumber < 1) slotNumber = 2;
    if (slotNumber > 2) slotNumber = 1;
  }
}

}  // namespace

// Settles which slot to edit, then which parameter, and asks that parameter's question with the
// helpers the set-up dialog uses. The answer goes straight into the state; no curve is redrawn
// here.
void editFunction(Grapher& g) {
  Screen& s = g.screen;
  GrapherState& st = g.state;
  s.color(7);
  s.locate(27, 1);
  // Testing the primary is enough, as set-up turns to the secondary only once a colour set is
  // stored, which is the last answer a primary needs.
  if (!isDefined(st.functions[1])) {
    noFunctionError(g);
    return;
  }
  float slotNumber = 1;
  if (st.currentFunction == 2) slotNumber = chooseFunction(g);

  clearMessageArea(g.screen);
  s.color(7);
  s.printLineAt(26, 20, "WHAT DO YOU WANT TO EDIT?"_cp);
  s.printLineAt(27, 2, "1.  FUNCTION TYPE  2.  AMPLITUDE    3.  PERIOD"_cp);
  s.printAt(28, 2, "4.  H & V SHIFT    5.  COLOR"_cp);
  s.color(15);
  float choice = 0;
  for (;;) {
    s.locate(28, 40);
    choice = g.lineInput.inputReal("CHOOSE:"_cp);
    if (choice >= 1 && choice <= 5) break;
    g.lineInput.refuseLast();
  }

  clearMessageArea(g.screen);
  s.locate(27, 10);
  s.color(15);
  // A reference into the state, so each assignment below changes the stored function itself.
  FunctionSlot& f = slot(st, slotNumber);
  // A choice between the numbers (2.5) edits nothing.
  const auto is = [choice](EditChoice c) { return choice == static_cast<float>(c); };
  if (is(EditChoice::kType)) {
    readFunctionType(g, slotNumber, 10);
  } else if (is(EditChoice::kAmplitude)) {
    // askReal returns only an accepted answer, so the old amplitude stays until a nonzero one is
    // given.
    f.amplitude = askReal(g, 27, 10, "AMPLITUDE:"_cp, isAmplitude);
  } else if (is(EditChoice::kPeriod)) {
    // An accepted period is marked by the 800 Hz tone alone.
    f.period = askReal(g, 27, 10, "PERIOD:"_cp, isPeriod, false);
  } else if (is(EditChoice::kShifts)) {
    askShifts(g, f, 27, 10, "HORIZ. & VERT. SHIFT"_cp);
  } else if (is(EditChoice::kColorSet)) {
    // The colour set belongs to the whole state, so the slot chosen above makes no difference
    // here.
    st.colorSet = askReal(g, 27, 10, "COLOR SET:"_cp, isColorSet);
    // The marker's place depends on the set: from 2 to 5 its centre moves from 528 to 588, and the
    // old disc would otherwise stay beside the new one.
    clearColorMarkerStrip(s);
  }
}

// Uses the same tests as the dialog's questions, so the two agree on what is accepted.
bool editAccepts(EditChoice choice, float value) {
  switch (choice) {
    case EditChoice::kAmplitude:
      return isAmplitude(value);
    case EditChoice::kPeriod:
      return isPeriod(value);
    case EditChoice::kColorSet:
      return isColorSet(value);
    case EditChoice::kType:
    case EditChoice::kShifts:
      return true;
  }
  // Reached only by a value outside the enumeration, which a cast can produce.
  return false;
}

}  // namespace pelmorvian
