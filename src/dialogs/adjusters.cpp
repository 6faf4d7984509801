// F2, F3, F4: the density adjuster and the two toggles.
#include "dialogs/adjusters.h"

#include <cmath>
#include <string>

#include "console/cp437.h"
#include "dialogs/function_questions.h"

namespace pelmorvian {
namespace {

// Edits the flag in place, so every arrow press has already changed the state when Enter ends the
// loop; there is no way to cancel.
void toggle(Grapher& g, float& flag) {
  Screen& s = g.screen;
  s.color(7);
  // From column 57, where the cleared message area leaves the cursor: the line starts on row 27.
  s.locate(26);
  s.printLine("     USE RIGHT & LEFT ARROWS"_cp);
  s.print("     TO TOGGLE, "_cp);
  s.print(kEnterGlyph);
  s.printLine(" WHEN DONE."_cp);
  for (;;) {
    s.locate(27, 38);
    // Only exactly 1 counts as on; any other value shows OFF, and the next arrow makes it 1.
    if (flag == 1) {
      s.color(10);
      // The trailing space wipes the last F of a previous OFF.
      s.printLine("ON "_cp);
    } else {
      s.color(12);
      s.printLine("OFF"_cp);
    }
    const Key k = g.keyboard.waitForEnterOrExtended();
    if (!k.isExtended()) return;
    if (k.is(ScanCode::kRight) || k.is(ScanCode::kLeft)) {
      flag = flag == 1 ? 0 : 1;
    } else {
      g.keyboard.ignore(k);
    }
  }
}

}  // namespace

void adjustDensity(Grapher& g) {
  Screen& s = g.screen;
  float& density = g.state.density;
  s.color(7);
  s.locate(26);
  s.printLine("     USE LEFT & RIGHT ARROUWS"_cp);
  s.printLine("     TO CHANGE DOT DENSITY,"_cp);
  s.print("     "_cp);
  s.print(kEnterGlyph);
  s.print(" WHEN DONE."_cp);
  for (;;) {
    s.color(15);
    s.locate(28, 38);
    s.printNumber(density, false);
    // Blanks cover what a longer number left behind, as when 2.5 becomes 3.
    s.print("   "_cp);
    s.color(8);
    // The full 20-cell track is redrawn first, so a shrinking bar leaves no red blocks behind.
    s.printAt(29, 30, "████████████████████"_cp);
    s.color(12);
    s.locate(29, 30);
    // One block per half step: 2.5 gives 5, and the limit of 10 fills all 20.
    const int blocks = static_cast<int>(std::floor(2 * density));
    for (int i = 0; i < blocks; ++i) s.print("█"_cp);
    const Key k = g.keyboard.waitForEnterOrExtended();
    if (!k.isExtended()) return;
    if (k.is(ScanCode::kRight)) density += 0.5f;
    if (k.is(ScanCode::kLeft)) density -= 0.5f;
    if (!k.is(ScanCode::kRight) && !k.is(ScanCode::kLeft)) g.keyboard.ignore(k);
    if (density > 10) density = 10;
    // Left at 0.5 gives 0, which returns to 0.5, so density stays above zero.
    if (density <= 0.5f) density = 0.5f;
  }
}

// The flag changes whichever function is current; replotLinkedPair, called next by runGrapher,
// redraws only for a linked pair.
void toggleConnection(Grapher& g) { toggle(g, g.state.connection); }
void toggleSummation(Grapher& g) { toggle(g, g.state.summation); }

}  // namespace pelmorvian
