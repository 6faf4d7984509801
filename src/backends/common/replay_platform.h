// A key script replayed at a visible pace on an interactive backend, then the keyboard handed over.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "backends/common/key_script.h"
#include "console/platform.h"
#include "console/program_end.h"

namespace pelmorvian {

// Where a lesson's replay stands: its step (one more than the step points passed, of one more
// than it has) and its keys given of all.
struct ReplayProgress {
  std::size_t step = 1;
  std::size_t steps = 1;
  std::size_t keysDone = 0;
  std::size_t keys = 0;
  friend bool operator==(const ReplayProgress&, const ReplayProgress&) = default;
};

// What a front end does for a lesson as it replays.
class ReplayCues {
 public:
  virtual ~ReplayCues() = default;
  // The caption the replay has reached; empty: none shown.
  virtual void caption(std::string_view text) = 0;
  // After each key the lesson gives, and once at the start.
  virtual void progress(const ReplayProgress& progress) = 0;
  // Before each key the lesson gives where the program waits; `stepPoint` when the lesson stops
  // there. Waits for as long as the front end holds the replay; returns a key the user pressed
  // meanwhile, which ends the replay and is the program's, or none to go on.
  virtual Key hold(bool stepPoint) = 0;
  // Seconds before each key the lesson gives where the program waits.
  virtual double delay() = 0;
  // Once the replay is over: the user's key taken instead of the lesson's, or, when the lesson
  // gave its last key, once the work that key started is done (the program waits again).
  virtual void finished() {}
  // The replay has reached the lesson's `number`-th goal of `goals` (from 1); `task` is the
  // caption just before it, if any. It holds there until holdGoal goes on.
  virtual void goal(const ScriptGoal& /*goal*/, std::string_view /*task*/, std::size_t /*number*/,
                    std::size_t /*goals*/) {}
  // At a goal, each time the program waits: the user's key, which is the program's and keeps the
  // replay at the goal, or none to go on with the lesson.
  virtual Key holdGoal() { return {}; }
  // Gone on from a goal, with what follows it reached: another goal, or the lesson's end.
  virtual void wentOn() {}
};

// Script keys come as the headless backend gives them: a plain key when the program waits (after
// a pause, so the user can follow), one held back by {after N} at the N-th poll since the key
// before it. A key the user presses meanwhile ends the replay and is taken as the user's.
// Inner is the backend's type where it is known (see BasicRecordingPlatform).
template <class Inner>
class BasicReplayPlatform final : public Platform {
 public:
  BasicReplayPlatform(Inner& inner, std::vector<ScriptKey> keys, double pauseSeconds)
      : BasicReplayPlatform(inner, KeyScript{std::move(keys), {}, {}}, nullptr) {
    fixedDelay_ = pauseSeconds;
  }
  // The lesson's captions and step points go to `cues`, which also sets the pace.
  BasicReplayPlatform(Inner& inner, KeyScript lesson, ReplayCues* cues)
      : inner_(inner), keys_(lesson.keys.begin(), lesson.keys.end()), marks_(std::move(lesson.marks)), cues_(cues) {
    progress_.keys = keys_.size();
    progress_.steps += static_cast<std::size_t>(std::count_if(
        marks_.begin(), marks_.end(), [](const ScriptMark& m) { return m.kind != ScriptMark::Kind::kCaption; }));
    goals_ = static_cast<std::size_t>(std::count_if(
        marks_.begin(), marks_.end(), [](const ScriptMark& m) { return m.kind == ScriptMark::Kind::kGoal; }));
    marksFirst_ = cues_ && keys_.empty() && !marks_.empty();
    if (cues_ && (!keys_.empty() || marksFirst_)) cues_->progress(progress_);
  }

  void attach(const Framebuffer& framebuffer) override { inner_.attach(framebuffer); }
  std::uint64_t pollsSincePicture() override { return inner_.pollsSincePicture(); }
  // Cues reached in the middle of a plot may look at the screen.
  bool showsWhilePolling() override { return cues_ || inner_.showsWhilePolling(); }
  Key pollKey() override {
    ++polls_;
    const Key user = inner_.pollKey();
    if (atGoal_) return owned(user);
    // Nearly every poll: nothing from the user, no lesson key due. That much stays in line.
    if (user.isNone() && (keys_.empty() || keys_.front().after == 0 || polls_ < keys_.front().after)) return {};
    return polled(user);
  }
  Key waitKey() override {
    for (;;) {
      if (atGoal_) {
        if (const Key user = cues_->holdGoal(); !user.isNone()) return owned(user);
        atGoal_ = false;
        if (keys_.empty()) reach(false);  // what the lesson says after its last key, up to its next goal
        cues_->wentOn();
        if (atGoal_) continue;
        if (keys_.empty()) finishPending_ = true;
      }
      if (std::exchange(marksFirst_, false)) {
        reach(false);  // a lesson of marks alone: said before the user's first key
        if (atGoal_) continue;
        finishPending_ = true;
      }
      if (std::exchange(finishPending_, false) && cues_) cues_->finished();
      if (keys_.empty()) return fromUser(inner_.waitKey());
      if (const Key user = reach(true); !user.isNone()) return fromUser(user);
      if (atGoal_) continue;
      // Without a pause, a deadline already past: the backend need not read its clock for it.
      const double pause = delay();
      const Key user = inner_.waitKeyUntil(pause > 0 ? inner_.now() + pause : 0);
      if (!user.isNone()) return fromUser(user);
      return fromScript();
    }
  }
  Key waitKeyUntil(double deadline) override {
    if (atGoal_) return owned(inner_.waitKeyUntil(deadline));
    if (keys_.empty()) return fromUser(inner_.waitKeyUntil(deadline));
    const Key user = inner_.waitKeyUntil(std::min(deadline, inner_.now() + delay()));
    if (!user.isNone()) return fromUser(user);
    if (inner_.now() < deadline) {
      reach(false);
      if (atGoal_) return owned(inner_.waitKeyUntil(deadline));
      return fromScript();
    }
    return {};
  }
  void playTone(int frequency, double ticks) override { inner_.playTone(frequency, ticks); }
  double now() override { return inner_.now(); }

  bool replaying() const { return !keys_.empty() || atGoal_ || (marksFirst_ && goals_ > 0); }
  // Whether the replay waits at a goal, the user's keys going to the program.
  bool atGoal() const { return atGoal_; }
  // Whether the last key the program took came from the lesson.
  bool lastFromLesson() const { return lastFromLesson_; }

 private:
  double delay() { return cues_ ? cues_->delay() : fixedDelay_; }

  // A poll that found the user's key, or reached the lesson's: out of line, so that the rest is in.
  [[gnu::noinline]] Key polled(Key user) {
    if (!user.isNone()) return fromUser(user);
    reach(false);  // a key in the middle of a plot: the parser keeps step points away from it
    return fromScript();
  }

  // The marks before the next key (or the end): captions shown; at a step point, when
  // `canStop`, the cues hold the replay. Returns the user's key that ended it, if any.
  Key reach(bool canStop) {
    const std::size_t next = progress_.keysDone;
    bool held = false;
    for (; nextMark_ < marks_.size() && marks_[nextMark_].before <= next; ++nextMark_) {
      const ScriptMark& m = marks_[nextMark_];
      if (!cues_) continue;
      if (m.kind == ScriptMark::Kind::kCaption) {
        cues_->caption(m.caption);
        task_ = m.caption;
        continue;
      }
      ++progress_.step;
      cues_->progress(progress_);
      if (m.kind == ScriptMark::Kind::kGoal) {
        // Held at the program's next wait, also after the lesson's last key, until the user goes on.
        ++goal_;
        atGoal_ = true;
        cues_->goal(m.goal, task_, goal_, goals_);
        task_.clear();
        ++nextMark_;
        return {};
      }
      task_.clear();
      if (canStop && next < progress_.keys) {
        held = true;
        if (const Key user = cues_->hold(true); !user.isNone()) return user;
      }
    }
    if (canStop && !held && cues_ && next < progress_.keys) return cues_->hold(false);
    return {};
  }
  Key fromUser(Key k) {
    if (cues_ && !keys_.empty()) cues_->finished();
    keys_.clear();
    polls_ = 0;
    lastFromLesson_ = false;
    return k;
  }
  // A key at a goal: the user's, and the replay stays there.
  Key owned(Key k) {
    if (!k.isNone()) {
      polls_ = 0;
      lastFromLesson_ = false;
    }
    return k;
  }
  Key fromScript() {
    const ScriptKey k = keys_.front();
    keys_.pop_front();
    polls_ = 0;
    lastFromLesson_ = true;
    task_.clear();
    ++progress_.keysDone;
    if (cues_) {
      cues_->progress(progress_);
      if (keys_.empty()) {
        reach(false);           // what the lesson says after its last key
        finishPending_ = true;  // the plot the last key starts goes at the lesson's pace too
      }
    }
    if (k.ends()) throw ProgramEnd{0, {}};  // where the recorded session ended
    return k.key;
  }

  Inner& inner_;
  std::deque<ScriptKey> keys_;
  std::vector<ScriptMark> marks_;
  ReplayCues* cues_;
  double fixedDelay_ = 0;
  std::size_t nextMark_ = 0;
  ReplayProgress progress_;
  std::uint64_t polls_ = 0;
  bool lastFromLesson_ = false;
  bool finishPending_ = false;
  bool atGoal_ = false;
  bool marksFirst_ = false;  // a lesson without keys, its marks not yet reached
  std::string task_;         // the caption just reached, while no key or step point has come since
  std::size_t goal_ = 0;
  std::size_t goals_ = 0;
};

using ReplayPlatform = BasicReplayPlatform<Platform>;

}  // namespace pelmorvian
