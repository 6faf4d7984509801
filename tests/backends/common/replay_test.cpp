// A script replayed on an interactive backend gives the headless run's screen; the user can take over.
#include <gtest/gtest.h>

#include "backends/common/recording_platform.h"
#include "backends/common/replay_platform.h"
#include "support/session.h"

namespace pelmorvian {
namespace {

using testing::Session;

constexpr const char* kScript =
    "{F1}sin{Enter}2{Enter}360{Enter}30,0.5{Enter}3{Enter}{F1}y{Enter}cos{Enter}1{Enter}180{Enter}0,0{Enter}"
    "{F3}{Right}{Enter}{F2}{Right}{Enter}{after 900}{Esc}{F7}2{Enter}-1.5{Enter}";

struct Replayed {
  explicit Replayed(const std::string& user, double pause = 0.15)
      : live(testing::keysOf(user)), replay(live, testing::keysOf(kScript), pause), console(replay), grapher(console) {
    runProgram(grapher);
  }
  HeadlessPlatform live;  // the user's keyboard, and the clock
  ReplayPlatform replay;
  Console console;
  Grapher grapher;
};

TEST(ReplayTest, WithoutTheUserItEndsAsTheHeadlessRunOfTheScript) {
  Replayed r("");
  Session headless(kScript);
  headless.run();
  EXPECT_TRUE(r.console.screen.framebuffer().pixels == headless.fb().pixels);
  EXPECT_EQ(r.live.tones(), headless.tones());
  EXPECT_FALSE(r.replay.replaying());
  // Each key the program waited for came after the pause.
  EXPECT_GE(r.live.now(), 0.15 * (parseKeyScript(kScript)->keys.size() - 1));
}

// The user's first key ends the replay and is the program's next key; the rest of the script is dropped.
TEST(ReplayTest, AKeyOfTheUsersStopsTheReplayAndIsTaken) {
  Replayed r("{F6}", 0.15);
  EXPECT_FALSE(r.replay.replaying());
  Session headless("{F6}");
  headless.run();
  EXPECT_TRUE(r.console.screen.framebuffer().pixels == headless.fb().pixels);
  EXPECT_EQ(r.grapher.state.density, 1);
}

// Recorded while it replays, the session is the script itself.
TEST(ReplayTest, RecordingAReplayGivesTheScriptBack) {
  HeadlessPlatform live({});
  ReplayPlatform replay(live, testing::keysOf(kScript), 0);
  RecordingPlatform recorder(replay);
  Console console(recorder);
  Grapher grapher(console);
  runProgram(grapher);
  EXPECT_EQ(recorder.keys(), testing::keysOf(kScript));
}

// Each key is known as the lesson's or the user's, also once the lesson is over.
TEST(ReplayTest, KeysAfterTheLessonAreTheUsers) {
  // A user who presses F5 only once the lesson has been given.
  class Later final : public Platform {
   public:
    void attach(const Framebuffer&) override {}
    Key pollKey() override { return {}; }
    Key waitKey() override { return Key::extended(ScanCode::kF5); }
    Key waitKeyUntil(double) override { return {}; }
    void playTone(int, double) override {}
    double now() override { return 0; }
  } live;
  ReplayPlatform replay(live, testing::keysOf("{F2}"), 0);
  EXPECT_EQ(replay.waitKey(), Key::extended(ScanCode::kF2));
  EXPECT_TRUE(replay.lastFromLesson());
  EXPECT_EQ(replay.waitKey(), Key::extended(ScanCode::kF5));
  EXPECT_FALSE(replay.lastFromLesson());
}

// A script that ends in the middle of a plot ends the replay there, as the headless run does.
TEST(ReplayTest, AnEndInTheMiddleOfAPlotEndsTheReplayOnTheSameScreen) {
  const std::string script = "{F1}cos{Enter}1{Enter}360{Enter}{after 300}";
  HeadlessPlatform live({});
  ReplayPlatform replay(live, testing::keysOf(script), 0);
  Console console(replay);
  Grapher grapher(console);
  EXPECT_EQ(runProgram(grapher), 0);
  Session headless(script);
  headless.run();
  EXPECT_TRUE(console.screen.framebuffer().pixels == headless.fb().pixels);
  EXPECT_EQ(live.tones(), headless.tones());
}

// Logs what a front end is told and holds the replay at step points as a user would.
class LoggedCues final : public ReplayCues {
 public:
  explicit LoggedCues(Key atSecondStep = {}) : atSecondStep_(atSecondStep) {}
  void caption(std::string_view text) override { log.push_back("caption " + std::string(text)); }
  void progress(const ReplayProgress& p) override {
    if (p.step != step_) log.push_back("step " + std::to_string(p.step) + " of " + std::to_string(p.steps));
    step_ = p.step;
    last = p;
  }
  Key hold(bool stepPoint) override {
    if (!stepPoint) return {};
    log.push_back("held");
    return ++stepPoints_ == 2 ? atSecondStep_ : Key{};
  }
  double delay() override { return 0; }
  void goal(const ScriptGoal&, std::string_view task, std::size_t number, std::size_t goals) override {
    log.push_back("goal " + std::to_string(number) + " of " + std::to_string(goals) + ": " + std::string(task));
  }
  // The user goes on at once.
  Key holdGoal() override {
    log.push_back("held at the goal");
    return {};
  }

  std::vector<std::string> log;
  ReplayProgress last;

 private:
  Key atSecondStep_;
  std::size_t step_ = 0;
  int stepPoints_ = 0;
};

constexpr const char* kLesson =
    "{caption Amplitude}{F1}sin{Enter}2{Enter}360{Enter}0,0{Enter}{pause}"
    "{caption Twice as tall}{F7}4{Enter}{pause}{F2}{Right}{Enter}{caption The end}";

TEST(ReplayTest, ALessonShowsItsCaptionsAndStopsAtItsStepPoints) {
  HeadlessPlatform live({});
  LoggedCues cues;
  ReplayPlatform replay(live, *parseKeyScript(kLesson), &cues);
  Console console(replay);
  Grapher grapher(console);
  runProgram(grapher);
  const std::vector<std::string> expected = {"step 1 of 3", "caption Amplitude",     "step 2 of 3",
                                             "held",        "caption Twice as tall", "step 3 of 3",
                                             "held",        "caption The end"};
  EXPECT_EQ(cues.log, expected);
  EXPECT_EQ(cues.last, (ReplayProgress{3, 3, 21, 21}));
  Session headless(kLesson);
  headless.run();
  EXPECT_TRUE(console.screen.framebuffer().pixels == headless.fb().pixels);
}

// A lesson with goals but no keys: its caption and goal before the user's first key.
TEST(ReplayTest, ALessonWithoutKeysReachesItsCaptionAndHoldsAtItsGoal) {
  HeadlessPlatform live({});
  LoggedCues cues;
  ReplayPlatform replay(live, *parseKeyScript("{caption Draw a sine}{goal primary sin 1 360 0,0}"), &cues);
  EXPECT_TRUE(replay.replaying());
  Console console(replay);
  Grapher grapher(console);
  runProgram(grapher);
  const std::vector<std::string> expected = {"step 1 of 2", "caption Draw a sine", "step 2 of 2",
                                             "goal 1 of 1: Draw a sine", "held at the goal"};
  EXPECT_EQ(cues.log, expected);
  EXPECT_FALSE(replay.replaying());
}

TEST(ReplayTest, AKeyPressedAtAStepPointTakesOver) {
  HeadlessPlatform live({});
  LoggedCues cues(Key::extended(ScanCode::kF6));
  ReplayPlatform replay(live, *parseKeyScript(kLesson), &cues);
  RecordingPlatform recorder(replay);
  Console console(recorder);
  Grapher grapher(console);
  runProgram(grapher);
  EXPECT_FALSE(replay.replaying());
  EXPECT_FALSE(replay.lastFromLesson());
  EXPECT_EQ(formatKeyScript(recorder.keys()), "{F1}sin{Enter}\n2{Enter}\n360{Enter}\n0,0{Enter}\n{F7}4{Enter}\n{F6}");
}

// Counts the program's polls: a plot makes one a sample.
class CountingPlatform final : public Platform {
 public:
  explicit CountingPlatform(Platform& inner) : inner_(inner) {}
  void attach(const Framebuffer& framebuffer) override { inner_.attach(framebuffer); }
  Key pollKey() override {
    ++polls;
    return inner_.pollKey();
  }
  Key waitKey() override { return inner_.waitKey(); }
  Key waitKeyUntil(double deadline) override { return inner_.waitKeyUntil(deadline); }
  void playTone(int frequency, double ticks) override { inner_.playTone(frequency, ticks); }
  double now() override { return inner_.now(); }
  std::uint64_t pollsSincePicture() override { return inner_.pollsSincePicture(); }

  std::uint64_t polls = 0;

 private:
  Platform& inner_;
};

// Where the lesson's last key was given and where the replay was said to be over, in polls.
class EndCues final : public ReplayCues {
 public:
  explicit EndCues(const CountingPlatform& counted) : counted_(counted) {}
  void caption(std::string_view) override {}
  void progress(const ReplayProgress& p) override {
    if (p.keys > 0 && p.keysDone == p.keys) lastKeyAt = counted_.polls;
  }
  Key hold(bool) override { return {}; }
  double delay() override { return 0; }
  void finished() override { finishedAt = counted_.polls; }

  std::uint64_t lastKeyAt = 0;
  std::uint64_t finishedAt = 0;

 private:
  const CountingPlatform& counted_;
};

// A plotting lesson replayed with the user's keys `user`: where EndCues saw its end.
struct LessonEnd {
  std::uint64_t lastKeyAt;
  std::uint64_t finishedAt;
};
LessonEnd endOfPlottingLesson(const std::string& user) {
  HeadlessPlatform live(testing::keysOf(user));
  CountingPlatform counted(live);
  EndCues cues(counted);
  ReplayPlatform replay(counted, *parseKeyScript("{F1}sin{Enter}1{Enter}360{Enter}0,0{Enter}3{Enter}"), &cues);
  Console console(replay);
  Grapher grapher(console);
  runProgram(grapher);
  return {cues.lastKeyAt, cues.finishedAt};
}

TEST(ReplayTest, ALessonIsOverOnlyOnceThePlotItsLastKeyStartsIsDrawn) {
  const LessonEnd end = endOfPlottingLesson("");
  // The plot polls once at each of its 1441 samples, -720 to 720 at one a degree, at the lesson's
  // pace: an instant lesson's last plot is unpaced as the others.
  EXPECT_EQ(end.finishedAt - end.lastKeyAt, 1441u);
}

TEST(ReplayTest, AUsersKeyEndsTheReplayAtOnce) {
  const LessonEnd end = endOfPlottingLesson("{F5}");
  EXPECT_EQ(end.lastKeyAt, 0u);   // the lesson never gave its last key
  EXPECT_EQ(end.finishedAt, 0u);  // over before the program polled at all
}

}  // namespace
}  // namespace pelmorvian
