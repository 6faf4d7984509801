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

// A goal of the lesson and whether the run met it: at a command's end between the goal and the
// next step point, or on reaching it.
struct GoalCheck {
  std::size_t line = 0;                 // of its first mark
  std::size_t at = 0;                   // keys taken when it was reached
  std::optional<std::size_t> metAfter;  // keys taken when it was met
  friend bool operator==(const GoalCheck&, const GoalCheck&) = default;
};

// The most findings a check lists: past a page of them the lesson needs mending before reading on,
// and a script of a million stray keys must not make a million lines.
inline constexpr std::size_t kMostFindings = 200;

struct LessonCheck {
  int status = 0;  // 0: no finding, 1: findings or a goal not met, 2: the script cannot be read (one finding: why)
  std::vector<CheckFinding> findings;  // the first kMostFindings of them
  std::size_t unlisted = 0;            // findings past those
  std::vector<GoalCheck> goals;        // every goal of the script, in order
  std::size_t steps = 0;               // step points reached
  std::size_t captions = 0;            // captions with text reached
  std::string state;  // the functions, the options, and where the run stopped when not at the command bar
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
  bool showsWhilePolling() override { return inner_.showsWhilePolling(); }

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
  std::size_t unlisted_ = 0;  // found with kMostFindings already listed
  std::size_t taken_ = 0;     // keys taken from the script
  bool polled_ = false;       // the last one by a plot's poll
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
  // The goals as the run reaches them: the goal whose step it is in is met at a command's end.
  struct GoalSteps {
    std::vector<GoalCheck> goals;
    std::size_t marksReached = 0;
    std::size_t goalsReached = 0;
    std::optional<std::size_t> active;
    // Reaches the marks that stand before key `key`, `taken` keys having been taken.
    void reach(const KeyScript& script, std::size_t key, std::size_t taken, const GrapherState* state);
    void tryActive(const KeyScript& script, std::size_t taken, const GrapherState* state);
  };
  GoalSteps goals_;
};

// Parses and checks a lesson on a state and platform of its own; never waits.
LessonCheck checkLesson(std::string_view utf8);

// The check as lines: "line L, column C: TEXT" for each finding, "goal N (line L): met after key
// K" or "... not met" for each goal, the counts, then "state: ...".
std::string checkText(const LessonCheck& check);

// {"status":S,"findings":[{"line":L,"column":C,"text":"..."}],"goals":[{"line":L,"met":true,
// "key":K}],"keysUsed":N,"steps":N,"captions":N,"state":"..."}; a goal not met has "key":null.
std::string checkJson(const LessonCheck& check);

// The goals met, and the keys typed from each goal met to where it was met, in all.
std::size_t goalsMet(const LessonCheck& check);
std::size_t keysUsed(const LessonCheck& check);

// A student's answer checked, as a line of a class's table: "NAME: M of N goals met, K keys".
std::string answerLine(std::string_view name, const LessonCheck& check);

}  // namespace pelmorvian
