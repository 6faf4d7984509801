// Window front end: the window module loaded, the grapher run in its window, a script replayed
// in it and the session recorded when asked.
#include "app/window_run.h"

#include <cstdio>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "app/curve_sound.h"
#include "app/lesson_goals.h"
#include "app/run_files.h"
#include "app/window_loader.h"
#include "backends/common/recording_platform.h"
#include "backends/common/replay_platform.h"
#include "backends/output/atomic_file.h"
#include "backends/output/audio_trace.h"
#include "console/console.h"
#include "core/run_grapher.h"

namespace pelmorvian {
namespace {

// A lesson's captions in the window's title; its step points wait for Space. Without a delay
// between keys the replay is instant: its plots unpaced, its tones silent.
class WindowCues final : public ReplayCues {
 public:
  WindowCues(WindowPlatform& window, double delay) : window_(window), delay_(delay) {
    if (delay_ == 0) window_.setUnpaced(true);
  }
  void caption(std::string_view text) override {
    caption_ = text;
    window_.showCaption(caption_);
  }
  void progress(const ReplayProgress& p) override { progress_ = p; }
  Key hold(bool stepPoint) override {
    if (!stepPoint) return {};
    window_.setUnpaced(false);  // the screen as it stands, with the tones due
    const std::string step = "step " + std::to_string(progress_.step - 1) + " of " + std::to_string(progress_.steps) +
                             " done: Space goes on";
    window_.showCaption(caption_.empty() ? step : caption_ + " (" + step + ")");
    const Key k = window_.waitKey();
    window_.showCaption(caption_);
    window_.setUnpaced(delay_ == 0);
    return k.isChar(' ') ? Key{} : k;
  }
  double delay() override { return delay_; }
  void finished() override { window_.setUnpaced(false); }

  // At a goal the title says the task and the user's keys are the program's; once a command has
  // met it, and no key came since, Space goes on.
  void goal(const ScriptGoal& goal, std::string_view task, std::size_t number, std::size_t goals) override {
    goal_ = goal;
    atGoal_ = true;
    matched_ = false;
    arrived_ = true;
    task_ = task.empty() ? "Make the " + goalWords(goal) : std::string(task);
    goalStep_ = "goal " + std::to_string(number) + " of " + std::to_string(goals);
    window_.setUnpaced(false);
    showGoal();
  }
  Key holdGoal() override {
    // A goal may be met where the lesson reaches it: said once the program waits there.
    if (std::exchange(arrived_, false) && !matched_ && state_ && goalMet(*state_, goal_)) {
      matched_ = true;
      showGoal();
    }
    const Key k = window_.waitKey();
    if (matched_ && k.isChar(' ')) {
      atGoal_ = false;
      window_.showCaption(caption_);
      window_.setUnpaced(delay_ == 0);
      return {};
    }
    if (matched_) {
      matched_ = false;
      showGoal();
    }
    return k;
  }
  // The state goals are checked against, on arrival.
  void watch(const GrapherState& state) { state_ = &state; }
  // Between commands: whether the state now meets the goal.
  void check(const GrapherState& state) {
    if (!atGoal_ || matched_ == goalMet(state, goal_)) return;
    matched_ = !matched_;
    showGoal();
  }

 private:
  void showGoal() {
    window_.showCaption(task_ + (matched_ ? " (Matched: Space goes on)" : " (" + goalStep_ + ": your keys)"));
  }

  WindowPlatform& window_;
  double delay_;
  std::string caption_;
  ReplayProgress progress_;
  ScriptGoal goal_;
  const GrapherState* state_ = nullptr;
  bool atGoal_ = false;
  bool arrived_ = false;  // and not yet waited at
  bool matched_ = false;
  std::string task_;
  std::string goalStep_;
};

}  // namespace

int runWindow(const Options& options) {
  // The files first: a bad script or a recording over a key file opens no window.
  if (const Outcome clash = pathClash(options); !clash) {
    report(clash.error());
    return 2;
  }
  KeyScript lesson;
  if (!options.scripts.empty()) {
    std::optional<KeyScript> read = readScripts(options);
    if (!read) return 2;
    lesson = std::move(*read);
  }

  // The recording's file is made now: a folder it cannot go to is found before the lesson is taught.
  std::optional<PendingFile> recording;
  if (!options.recordPath.empty()) {
    if (const Outcome& opened = recording.emplace(options.recordPath).opened(); !opened) {
      report(opened.error());
      return 2;
    }
  }

  // Made before the window and gone after it: the window's last words may reach them.
  std::optional<ReplayPlatform> replay;
  std::optional<RecordingPlatform> recorder;
  bool kept = false;  // the recording is written once, whichever end comes first
  const auto keep = [&recording, &kept](const std::vector<ScriptKey>& keys) {
    if (kept) return true;
    kept = true;
    if (const Outcome written = recording->commit(formatKeyScript(keys)); !written) {
      report(written.error());
      return false;
    }
    return true;
  };
  WindowOptions windowOptions{.run = options.run, .audioTraceRate = kAudioTraceRate};
  // Ctrl+L in the window: the curves of the grapher's state, once there is one.
  const GrapherState* shown = nullptr;
  windowOptions.audioTrace = [&shown] {
    return shown ? audioTraceSamples(audioSweeps(*shown)) : std::vector<std::int16_t>{};
  };
  // The X server gone: the process ends inside the window's code, with the session recorded.
  windowOptions.lastWords = [&recorder, &keep] {
    if (recorder) keep(recorder->keys());
  };

  std::unique_ptr<WindowPlatform> window;
  if (Result<std::unique_ptr<WindowPlatform>> opened = openWindowModule(windowOptions, PELMORVIAN_WINDOW_MODULE_DIR)) {
    window = std::move(*opened);
  } else {
    report(opened.error());
    return 1;
  }
  Platform* platform = window.get();
  std::unique_ptr<WindowCues> cues;  // on the heap: GCC 12 misreads an optional one as uninitialised
  if (!lesson.keys.empty() || !lesson.marks.empty()) {
    cues = std::make_unique<WindowCues>(*window, static_cast<double>(options.run.replayDelay) / 1000);
    platform = &replay.emplace(*platform, std::move(lesson), cues.get());
  }
  if (!options.recordPath.empty()) platform = &recorder.emplace(*platform);

  Console console(*platform);
  Grapher grapher(console);
  if (cues) {
    cues->watch(grapher.state);
    grapher.betweenCommands = [&cues](const GrapherState& st) { cues->check(st); };
  }
  shown = &grapher.state;
  int code = runProgram(grapher);
  shown = nullptr;
  if (recorder && !keep(recorder->keys()) && code == 0) code = 1;
  return code;
}

}  // namespace pelmorvian
