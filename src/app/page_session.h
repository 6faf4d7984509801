// One run of the page's program from the start screen: its lesson, the keys it takes (the page
// keeps them) and what a screen reader is told, stacked on the page's backend.
#pragma once

#include <functional>
#include <string>
#include <utility>

#include "app/spoken_screen.h"
#include "backends/common/recording_platform.h"
#include "backends/common/replay_platform.h"
#include "backends/web/web_platform.h"

namespace pelmorvian {

class PageSession {
 public:
  // Replays `start.lesson` with `replayPause` seconds before each key the program waits for at
  // 1x, its captions and step points shown by the page; hands every key the program takes to the
  // page as key script text.
  PageSession(WebPlatform& page, PageRestart start, double replayPause);
  PageSession(const PageSession&) = delete;
  PageSession& operator=(const PageSession&) = delete;

  // The platform the run's console stands on.
  Platform& platform() { return recorder_; }
  // Once the run has ended: a run that ended in the middle of a plot gives the page that end.
  void finish();
  // Whether the program has plotted since this was last asked: only a plot polls the keyboard.
  bool takePlotted() { return feed_.takePlotted(); }
  // Told when the replay holds at a goal (with the caption just before it, its number and the
  // lesson's count of goals) and, with a null goal, when it goes on.
  using GoalHook = std::function<void(const ScriptGoal*, std::string_view, std::size_t, std::size_t)>;
  void onGoal(GoalHook hook) { cues_.goalHook = std::move(hook); }

 private:
  // Between the replay and the recorder: sees each key the program takes, from the lesson or the
  // user, and each time the program waits; tells the page what changed.
  class PageFeed final : public Platform {
   public:
    PageFeed(WebPlatform& page, BasicReplayPlatform<WebPlatform>& replay)
        : page_(page), replay_(replay), replaying_(replay.replaying()) {}
    void attach(const Framebuffer& framebuffer) override;
    Key pollKey() override {
      plotted_ = true;
      // Nearly every poll of a plot finds no key: that case stays in line.
      const Key k = replay_.pollKey();
      return k.isNone() ? k : taken(k, false);
    }
    Key waitKey() override;
    Key waitKeyUntil(double deadline) override { return taken(replay_.waitKeyUntil(deadline), false); }
    void playTone(int frequency, double ticks) override { replay_.playTone(frequency, ticks); }
    double now() override { return replay_.now(); }
    std::uint64_t pollsSincePicture() override { return replay_.pollsSincePicture(); }
    bool takePlotted() { return std::exchange(plotted_, false); }
    // Tells the page whether the lesson still replays, where no key tells it (a goal gone on from).
    void tellReplaying();
    // The replay stops at this wait: what the screen says is told first, if it was not yet.
    void beforePause();

   private:
    Key taken(Key k, bool fromWait);
    // Gets the screen ready to be read for the page; false: not now (a replay's screen is read
    // at most once a frame, unless `now`).
    bool look(bool now);
    // Tells the page what the screen, just read, says.
    void tell();

    WebPlatform& page_;
    BasicReplayPlatform<WebPlatform>& replay_;
    const Framebuffer* framebuffer_ = nullptr;
    MessageAreaNews news_;
    RowTexts panel_;
    std::string messageArea_;  // as the page last showed it
    std::string described_;
    bool replaying_;
    bool typing_ = false;  // the last key taken was typed into an answer
    bool plotted_ = false;
    bool exact_ = false;   // the rows were last read as shown, with the changes since known
    bool looked_ = false;  // the screen was read at the wait that took the last key
  };

  // The page's replay controls, speed and lines for a lesson.
  class Cues final : public ReplayCues {
   public:
    Cues(WebPlatform& page, double delay) : page_(page), delay_(delay) {}
    void caption(std::string_view text) override { page_.showCaption(text); }
    void progress(const ReplayProgress& p) override { page_.showProgress(p); }
    Key hold(bool stepPoint) override {
      if (feed_ && page_.replayPauses(stepPoint)) feed_->beforePause();
      return page_.holdReplay(stepPoint);
    }
    double delay() override { return page_.replayDelay(delay_); }
    void finished() override { page_.endReplay(); }
    void goal(const ScriptGoal& goal, std::string_view task, std::size_t number, std::size_t goals) override {
      if (goalHook) goalHook(&goal, task, number, goals);
    }
    // As at a step point: the page's Next goes on, which it offers once the goal is met.
    Key holdGoal() override {
      const Key k = page_.holdReplay(true);
      if (k.isNone() && goalHook) goalHook(nullptr, {}, 0, 0);
      return k;
    }

    void wentOn() override {
      if (onWentOn) onWentOn();
    }

    GoalHook goalHook;
    std::function<void()> onWentOn;

    PageFeed* feed_ = nullptr;  // once it is made

   private:
    WebPlatform& page_;
    double delay_;
  };

  WebPlatform& page_;
  Cues cues_;
  BasicReplayPlatform<WebPlatform> replay_;
  PageFeed feed_;
  BasicRecordingPlatform<PageFeed> recorder_;
};

}  // namespace pelmorvian
