// Recorded sessions written as key scripts replay to the same screen and tones.
#include <gtest/gtest.h>

#include <random>

#include "backends/common/recording_platform.h"
#include "support/session.h"

namespace pelmorvian {
namespace {

using testing::Session;

TEST(KeyScriptFormatTest, EveryKeyTheWindowDeliversParsesBack) {
  std::vector<ScriptKey> keys;
  for (int c = 1; c < 256; ++c) keys.push_back({Key::character(static_cast<char>(c)), 0});
  for (const ScanCode s : {ScanCode::kF1, ScanCode::kF5, ScanCode::kF10, ScanCode::kHome, ScanCode::kUp,
                           ScanCode::kPageUp, ScanCode::kLeft, ScanCode::kRight, ScanCode::kEnd, ScanCode::kDown,
                           ScanCode::kPageDown, ScanCode::kInsert, ScanCode::kDelete}) {
    keys.push_back({Key::extended(s), 0});
  }
  keys.push_back({Key::character(kEscChar), 1});
  keys.push_back({Key::character('{'), 1'000'000'000'000});
  const std::string script = formatKeyScript(keys);
  const Result<KeyScript> parsed = parseKeyScript(script);
  ASSERT_TRUE(parsed.ok()) << parsed.error();
  EXPECT_EQ(parsed->keys, keys);
  EXPECT_NE(script.find("{Enter}\n"), std::string::npos);
  EXPECT_NE(script.find("{after 1}{Esc}"), std::string::npos);
}

// The keys taken during a paced plot in one run, replayed headless from the recording, give
// the same screen, state and tones.
TEST(RecordingTest, ARecordedRunReplaysExactly) {
  std::mt19937 random(7);
  const std::string setup =
      "{F1}sin{Enter}2{Enter}360{Enter}30,0.5{Enter}3{Enter}{F1}y{Enter}cos{Enter}1{Enter}180{Enter}0,0{Enter}"
      "{F3}{Right}{Enter}{F4}{Right}{Enter}{F2}";
  for (int run = 0; run < 5; ++run) {
    // Keys the user pressed at arbitrary moments of the plots: Esc stops one, others are dropped.
    std::string script = setup;
    for (int i = 0; i < 1 + run; ++i) script += "{Right}";
    script += "{Enter}{after " + std::to_string(1 + random() % 3000) + "}x{after " +
              std::to_string(1 + random() % 3000) + "}{Esc}{F7}2{Enter}-1.5{Enter}{after " +
              std::to_string(1 + random() % 20000) + "}{Esc}";
    HeadlessPlatform live(testing::keysOf(script));
    RecordingPlatform recorder(live);
    Console console(recorder);
    Grapher grapher(console);
    runProgram(grapher);

    Session replay(formatKeyScript(recorder.keys()));
    replay.run();
    EXPECT_TRUE(replay.fb().pixels == console.screen.framebuffer().pixels) << "run " << run;
    EXPECT_EQ(replay.tones(), live.tones()) << "run " << run;
    EXPECT_EQ(replay.state().primarySamples, grapher.state.primarySamples) << "run " << run;
  }
}

// A session closed in the middle of a plot (its end as a backend signals it, from a poll) is
// recorded with where it ended, and the replay stops there too: on the same part of the curve.
TEST(RecordingTest, ASessionEndedDuringAPlotReplaysToTheSamePartOfTheCurve) {
  constexpr std::string_view kSetUp = "{F1}sin{Enter}2{Enter}360{Enter}0,0{Enter}3{Enter}{F2}{Right}{Right}{Enter}";
  HeadlessPlatform live(testing::keysOf(std::string(kSetUp) += "{after 1234}"));
  RecordingPlatform recorder(live);
  Console console(recorder);
  Grapher grapher(console);
  runProgram(grapher);
  const std::string recorded = formatKeyScript(recorder.keys());
  EXPECT_TRUE(recorded.ends_with("{Enter}\n{after 1234}\n")) << recorded;

  Session replay(recorded);
  replay.run();
  EXPECT_TRUE(replay.fb().pixels == console.screen.framebuffer().pixels);
  EXPECT_EQ(replay.tones(), live.tones());
  Session whole(kSetUp);
  whole.run();
  EXPECT_FALSE(replay.fb().pixels == whole.fb().pixels) << "the curve is part drawn";
}

}  // namespace
}  // namespace pelmorvian
