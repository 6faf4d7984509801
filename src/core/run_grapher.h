// runGrapher: start-up and the command loop.
#pragma once

#include "model/grapher.h"

namespace pelmorvian {

// Start values, the fixed screen, then the command loop; ends only by ProgramEnd.
[[noreturn]] void runGrapher(Grapher& g);

// Runs the grapher to its end and returns the exit code, showing any end message on stderr.
int runProgram(Grapher& g);

// The start values of the state, its tables and the graph rectangle.
void initialiseState(GrapherState& state);

// Start values, the screen opened with attribute 6 recoloured, the frame and the side panel:
// all that runGrapher does before its command loop.
void startUp(Grapher& g);

// After F2 and F7: with a primary, clear the graph and plot it, then the linked secondary.
void replotFunctions(Grapher& g);
// After F3 and F4: only a linked pair is cleared and replotted.
void replotLinkedPair(Grapher& g);

// F6: graph, legend cells and options.
void clearAll(Grapher& g);

}  // namespace pelmorvian
