// What the dialogs and adjusters share: numeric questions with their tones, the Enter glyph.
#pragma once

#include <string_view>

#include "console/cp437.h"
#include "model/grapher.h"

namespace pelmorvian {

// The Enter key as the instructions show it.
inline constexpr std::string_view kEnterGlyph = "◄─┘"_cp;

// The tone after every answer to a function question, and the one after an accepted answer.
inline void answeredTone(Speaker& speaker) { speaker.sound(800, 1); }
inline void acceptedTone(Speaker& speaker) { speaker.sound(1000, 1); }

// Asks at the place until ok(answer) holds, with the 800 Hz tone after every answer and,
// when acceptTone, the 1000 Hz tone after the accepted one. A refused answer is blanked before
// the question is asked again, so that the next one is not read against its digits.
template <typename Accept>
float askReal(Grapher& g, int row, int column, std::string_view prompt, Accept ok, bool acceptTone = true) {
  for (;;) {
    g.screen.locate(row, column);
    const float v = g.lineInput.inputReal(prompt);
    answeredTone(g.speaker);
    if (ok(v)) {
      if (acceptTone) acceptedTone(g.speaker);
      return v;
    }
    g.lineInput.refuseLast();
  }
}

// Both shifts on one line at the place, into the slot; the answer has no test, so both tones follow.
inline void askShifts(Grapher& g, FunctionSlot& f, int row, int column, std::string_view prompt) {
  g.screen.locate(row, column);
  const auto [h, v] = g.lineInput.inputTwoReals(prompt);
  f.hShift = h;
  f.vShift = v;
  answeredTone(g.speaker);
  acceptedTone(g.speaker);
}

inline bool isAmplitude(float v) { return v != 0; }
inline bool isPeriod(float v) { return v > 0; }
inline bool isColorSet(float v) { return v > 0 && v < 7; }

}  // namespace pelmorvian
