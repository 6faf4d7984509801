// Browser backend: a canvas on a web page, its key events and Web Audio, behind the Platform seam.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "backends/common/key_script.h"
#include "backends/common/replay_platform.h"
#include "backends/common/run_options.h"
#include "console/platform.h"

namespace pelmorvian {

// Thrown out of a wait when the page asks for a fresh run from the start screen to replay a
// lesson. Caught by the page's program, which starts that run.
struct PageRestart {
  KeyScript lesson;
};

// The functions as the command bar finds them, for the page's Explore panel, Trace and Listen.
struct PageFunction {
  std::string_view type;  // "SIN" to "COT"; empty when not defined
  float amplitude = 0;
  float period = 0;
  float hShift = 0;
  float vShift = 0;
};
struct PageFunctions {
  std::array<PageFunction, 2> functions;  // the primary, the secondary
  bool linked = false;                    // a linked secondary is plotted with the primary
  std::vector<std::string_view> types;    // every type name a dialog takes
  std::vector<std::string_view> curves;   // the curves the graph shows, by name, in trace order
  std::string features;                   // their zeros, extremes and poles, in sentences
  bool featuresKnown = true;              // false: the page keeps the features it has
  const void* handle = nullptr;           // what the page passes back to the program's exports
};

// What the page provides: `Module.canvas`, a 640x480 canvas the screen is drawn into, inside an
// element with id "grapher" whose key events are the program's. What the page pushes and what it
// is told is web_library.js.
// Tells the page of an option of its address the program refused and left out.
void showRefusedOption(std::string_view message);

// Runs program(context) where the page's waits can suspend it: on a stack of its own with
// JavaScript Promise Integration, returning at once (main must return for the page to go on);
// with Asyncify, which suspends any stack, right here.
void runSuspendable(void (*program)(void*), void* context);

class WebPlatform final : public Platform {
 public:
  explicit WebPlatform(const RunOptions& options);  // starts listening for keys
  ~WebPlatform() override;                          // stops listening
  WebPlatform(const WebPlatform&) = delete;
  WebPlatform& operator=(const WebPlatform&) = delete;

  void attach(const Framebuffer& framebuffer) override;
  // Nearly every poll of a plot needs nothing of the page: those stay in line at the caller.
  Key pollKey() override { return ++polls_ < quietUntil_ ? Key{} : pollSlow(); }
  // Presents, then the program sleeps until a key event comes; the page stays responsive.
  Key waitKey() override;
  // Presents and sleeps only when the deadline is ahead; either way the page gets a turn once a frame.
  Key waitKeyUntil(double deadline) override;
  void playTone(int frequency, double ticks) override;
  double now() override;
  std::uint64_t pollsSincePicture() override;

  // Called by the page's program at the start of each run: forgets keys typed before it.
  void beginRun();
  // For the page's program and its session: what the page shows beside the screen.
  void showReplaying(bool replaying);
  void showRecorded(const ScriptKey& key, bool fromLesson);
  void showCaption(std::string_view caption);
  void showProgress(const ReplayProgress& progress);
  // Before a lesson's key: waits while the page holds the replay; the user's key, if one came.
  Key holdReplay(bool stepPoint);
  // The replay holds at the `number`-th goal of `goals`, which `handle` stands for in the page's
  // calls; its curves by name, one a line. A null handle: gone on from it.
  void showGoal(std::string_view task, std::size_t number, std::size_t goals, const void* handle,
                std::string_view curves);
  // Whether holdReplay(stepPoint) would wait for the page.
  bool replayPauses(bool stepPoint) const;
  // The seconds before a lesson's key at the page's speed, `base` at 1x; sets the pace of what
  // that key starts.
  double replayDelay(double base);
  // The replay is over: the program's own pace again.
  void endReplay();
  void say(const std::vector<std::string>& said);
  void describe(std::string_view text);
  // The message area's lines as they stand, one a line.
  void showMessageArea(std::string_view lines);
  // Before the screen is read for the page: shows it, unless a key is already there, or, during a
  // replay (`replaying`), unless it was shown since the last time. Whether the screen is now what
  // the page shows.
  bool showForReading(bool replaying);
  // The text rows (bit r - 1 for row r) whose pixels the pictures shown since the last call changed.
  std::uint32_t takeChangedRows();
  // At the command bar: the functions as they now are.
  void showFunctions(const PageFunctions& functions);
  // Whether the last key taken came from a slider's drag (Module.grapherSetLive).
  bool live() const;
  // Whether the last key taken was one the page typed for the Explore panel (Module.grapherSetQuiet).
  bool quiet() const;

  // Shows the last picture, stops taking keys and tells the page the program has ended.
  void end(int exitCode);
  // After the end: sleeps until the page asks for a new run.
  PageRestart awaitRestart();

  struct Impl;

 private:
  Key pollSlow();

  std::uint64_t polls_ = 0;       // every non-waiting poll of the run
  std::uint64_t quietUntil_ = 0;  // the polls before this one take nothing and need no turn
  std::unique_ptr<Impl> impl_;
};

}  // namespace pelmorvian
