// Start-up, the command loop and its replot rules.
#include "core/run_grapher.h"

#include <array>
#include <cstdio>
#include <exception>
#include <optional>
#include <string>

#include "console/cp437.h"
#include "console/program_end.h"
#include "console/terminal_text.h"
#include "dialogs/adjusters.h"
#include "dialogs/edit_dialog.h"
#include "dialogs/setup_dialog.h"
#include "panels/command_bar.h"
#include "panels/graph_frame.h"
#include "panels/side_panel.h"
#include "plot/plot_pass.h"

namespace pelmorvian {

// Builds the start state and the fixed screen, then runs one command for each function key. Each
// pass of the loop redraws the status and the command bar, waits for a key, lets a dialog change
// the shared state, and then draws again from that state. The replot rules decide what is redrawn,
// and currentFunction tells them and plotCurve which slot is meant. The state must be filled
// before anything is drawn, because the frame takes its place from graphArea. The loop is left
// only by an exception; runProgram turns ProgramEnd into the exit code.
void initialiseState(GrapherState& st) {
  st.currentFunction = 1;
  st.colorSet = 0;
  st.density = 1;
  st.summation = 0;
  st.connection = 0;
  st.link = 0;
  st.functions = {};
  st.primarySamples.assign(kPrimarySampleCount, 0.0f);
  GraphArea& a = st.graphArea;
  a.left = 81;
  a.top = 0;
  a.right = 639;
  a.bottom = 359;
  a.centreX = (a.left + a.right) / 2;
  a.centreY = (a.top + a.bottom) / 2;
}

namespace {

bool hasPrimary(const GrapherState& st) { return isDefined(st.functions[1]); }

// Primary first, so the secondary's bars read this density's primarySamples.
void replotBoth(Grapher& g) {
  g.state.currentFunction = 1;
  plotCurve(g);
  // currentFunction ends at 2, the value both callers had on entry, so a linked pair is still
  // marked as linked after the replot.
  g.state.currentFunction = 2;
  plotCurve(g);
}

}  // namespace

// After F2 and F7.
void replotFunctions(Grapher& g) {
  if (!hasPrimary(g.state)) return;
  clearGraph(g.screen, g.state.graphArea);
  if (g.state.currentFunction == 2) {
    replotBoth(g);
  } else {
    plotCurve(g);
  }
}

// After F3 and F4: only a linked pair shows the options.
void replotLinkedPair(Grapher& g) {
  if (!hasPrimary(g.state) || g.state.currentFunction != 2) return;
  clearGraph(g.screen, g.state.graphArea);
  replotBoth(g);
}

namespace {

void quitQuestion(Grapher& g) {
  clearMessageArea(g.screen);
  g.screen.locate(27, 20);
  const std::string answer = g.lineInput.inputText("ARE YOU SURE"_cp);
  // Any answer but a single Y or y goes back to the command loop. The throw passes through
  // runDialog, so the saved block is not put back.
  if (answer == "Y" || answer == "y") throw ProgramEnd{0, {}};
}

}  // namespace

void clearAll(Grapher& g) {
  clearMessageArea(g.screen);
  clearGraph(g.screen, g.state.graphArea);
  g.screen.color(0);
  for (const int row : kLegendRows) blankLegendCell(g.screen, row);
  GrapherState& st = g.state;
  st.currentFunction = 1;
  st.colorSet = 0;
  st.summation = 0;
  st.connection = 0;
  st.link = 0;
  // Resetting the type is enough, since isDefined looks at nothing else. The old amplitude, period
  // and shifts stay in the slot until set-up overwrites them. The zero colorSet above matters too:
  // it makes the next F1 ask for a primary.
  st.functions[1].type = FunctionType::kNone;
  st.functions[2].type = FunctionType::kNone;
  st.density = 1;
  showStatus(g.screen, g.state);
}

void startUp(Grapher& g) {
  initialiseState(g.state);
  g.screen.open();
  g.screen.setScrollArea(kMessageScrollArea);
  g.screen.setPalette(6, 42, 42, 0);
  drawGraphFrame(g.screen, g.state.graphArea);
  drawSidePanel(g.screen);
}

namespace {

// A long answer runs past column 56 over the swatches, the marker strip and the title; the
// space beside the message area is given back as it was once the dialog is done.
void runDialog(Grapher& g, void (*dialog)(Grapher&)) {
  // Columns and rows count from 1 and pixels from 0, so column 57 starts at pixel 56 x kCellWidth,
  // and row 29 ends at 29 x kCellHeight - 1.
  constexpr int kLeft = kMessageLastColumn * kCellWidth;
  constexpr int kTop = (kMessageFirstRow - 1) * kCellHeight;
  const PixelBlock beside = g.screen.saveBlock(kLeft, kTop, kScreenWidth - 1, kMessageLastRow * kCellHeight - 1);
  dialog(g);
  g.screen.restoreBlock(beside);
}

// What a command can change: the functions and the options, not the samples or the screen.
struct Settings {
  std::array<FunctionSlot, 3> functions;
  std::array<float, 6> options;
  explicit Settings(const GrapherState& st)
      : functions(st.functions), options{st.currentFunction, st.colorSet,   st.density,
                                         st.summation,       st.connection, st.link} {}
  friend bool operator==(const Settings&, const Settings&) = default;
};

// Tells whoever watches the run of a command from its key to its end, with whether it changed
// the settings; F5 changes the picture alone, and keys that are no command are dropped.
class Watched {
 public:
  Watched(Grapher& g, Key key) : g_(g), observer_(g.observer()) {
    if (!observer_) return;
    if (key.scanCode() < ScanCode::kF1 || key.scanCode() > ScanCode::kF8) {
      observer_->ignored(key);
      observer_ = nullptr;
    } else if (key.is(ScanCode::kF5)) {
      observer_ = nullptr;
    } else {
      before_.emplace(g.state);
      observer_->commandBegins(key);
    }
  }
  // A command that ends the program ends no command here.
  ~Watched() {
    if (observer_ && std::uncaught_exceptions() == 0) observer_->commandEnds(!(Settings(g_.state) == *before_));
  }
  Watched(const Watched&) = delete;
  Watched& operator=(const Watched&) = delete;

 private:
  Grapher& g_;
  RunObserver* observer_;
  std::optional<Settings> before_;
};

}  // namespace

void runGrapher(Grapher& g) {
  startUp(g);

  for (;;) {
    showStatus(g.screen, g.state);
    clearMessageArea(g.screen);
    showCommandBar(g.screen);
    if (g.betweenCommands) g.betweenCommands(g.state);
    const Key key = g.keyboard.waitForExtended();
    const Watched watched(g, key);
    switch (key.scanCode()) {
      case ScanCode::kF1:
        clearMessageArea(g.screen);
        runDialog(g, setUpFunction);
        clearMessageArea(g.screen);
        plotCurve(g);
        break;
      case ScanCode::kF2:
        clearMessageArea(g.screen);
        runDialog(g, adjustDensity);
        replotFunctions(g);
        break;
      case ScanCode::kF3:
        clearMessageArea(g.screen);
        runDialog(g, toggleConnection);
        replotLinkedPair(g);
        break;
      case ScanCode::kF4:
        clearMessageArea(g.screen);
        runDialog(g, toggleSummation);
        replotLinkedPair(g);
        break;
      case ScanCode::kF5:
        clearMessageArea(g.screen);
        clearGraph(g.screen, g.state.graphArea);
        break;
      case ScanCode::kF6:
        clearAll(g);
        break;
      case ScanCode::kF7:
        clearMessageArea(g.screen);
        runDialog(g, editFunction);
        replotFunctions(g);
        break;
      case ScanCode::kF8:
        runDialog(g, quitQuestion);
        break;
      default:
        break;  // every other key is ignored
    }
  }
}

int runProgram(Grapher& g) {
  try {
    // runGrapher never returns, so the exit code comes from the handler. Exceptions other than
    // ProgramEnd pass on to the caller.
    runGrapher(g);
  } catch (const ProgramEnd& end) {
    if (!end.message.empty()) {
      const std::string line = escapedForTerminal(end.message) + "\n";
      std::fwrite(line.data(), 1, line.size(), stderr);
    }
    return end.exitCode;
  }
}

}  // namespace pelmorvian
