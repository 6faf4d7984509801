// A lesson checked before class: replayed headless, with every answer the program refused, every
// command that changed nothing, every key it dropped and every error it showed, each at its place
// in the script; the captions and step points reached, and the state it ends in.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "backends/common/key_script.h"
#include "backends/headless/headless_platform.h"
#include "console/platform.h"
#include "console/run_observer.h"
#include "model/grapher_state.h"

namespace pelmorvian {

struct CheckFinding {
  ScriptPlace place;
  std::string text;  // UTF-8, one line, what came from the script escaped as for a terminal
  friend bool operator==(const CheckFinding&, const CheckFinding&) = default;
};

struct LessonCheck {
  int status = 0;  // 0: no finding, 1: findings, 2: the script cannot be read (one finding: why)
  std::vector<CheckFinding> findings;
  std::size_t steps = 0;     // step points reached
  std::size_t captions = 0;  // captions with text reached
  std::string state;         // the functions, the options, and where the run stopped when not at the command bar
};

// Stands between a run's console and the headless platform replaying `script` (which it reads
// while the run lasts), and watches the run through the keyboard it is given (Keyboard::watch).
class LessonWatch final : public Platform, public RunObserver {
 public:
  LessonWatch(HeadlessPlatform& inner, const KeyScript& script);

  void attach(const Framebuffer& framebuffer) override { inner_.attach(framebuffer); }
  Key pollKey() override;
  Key waitKey() override;
  Key waitKeyUntil(double deadline) override;
  void playTone(int frequency, double ticks) override { inner_.playTone(frequency, ticks); }
  double now() override { return inner_.now(); }

  void asked(std::string_view prompt) override;
  void answered(std::string_view line) override;
  void refused(bool redo) override;
  void ignored(Key key) override;
  void error(std::string_view message) override;
  void commandBegins(Key key) override;
  void commandEnds(bool changed) override;

  // The run's state, which the commands' findings describe.
  void follow(const GrapherState* state) { state_ = state; }
  // Once the run has ended, in the state `state`.
  LessonCheck result(const GrapherState& state) const;

 private:
  Key taken(Key k, bool polled);
  ScriptPlace placeOf(std::size_t key) const;
  void find(std::size_t key, std::string text);

  HeadlessPlatform& inner_;
  const KeyScript& script_;
  const GrapherState* state_ = nullptr;
  std::vector<CheckFinding> findings_;
  std::size_t taken_ = 0;  // keys taken from the script
  bool polled_ = false;    // the last one by a plot's poll
  // The question open, with the key its answer starts at, and the last answer read.
  std::optional<std::string> prompt_;
  std::optional<std::size_t> answerStart_;
  std::size_t lastAnswerStart_ = 0;
  std::string lastPrompt_;
  std::string lastAnswer_;
  // The command under way, from the key that started it.
  std::optional<Key> command_;
  std::size_t commandKey_ = 0;
  bool errorShown_ = false;
  bool inError_ = false;  // the program waits for Esc
};

// Parses and checks a lesson on a state and platform of its own; never waits.
LessonCheck checkLesson(std::string_view utf8);

// The check as lines: "line L, column C: TEXT" for each finding, the counts, then "state: ...".
std::string checkText(const LessonCheck& check);

// {"status":S,"findings":[{"line":L,"column":C,"text":"..."}],"steps":N,"captions":N,"state":"..."}
std::string checkJson(const LessonCheck& check);

}  // namespace pelmorvian
