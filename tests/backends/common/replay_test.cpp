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
  EXPECT_GE(r.live.now(), 0.15 * (parseKeyScript(kScript).keys.size() - 1));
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

}  // namespace
}  // namespace pelmorvian
