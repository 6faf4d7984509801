// A lesson's goals met by a student's keys as a replay gives them, and by the keys Show me types.
#include "app/lesson_goals.h"

#include <gtest/gtest.h>

#include <deque>
#include <fstream>
#include <iterator>
#include <string>

#include "backends/common/recording_platform.h"
#include "backends/common/replay_platform.h"
#include "support/session.h"

namespace pelmorvian {
namespace {

using testing::Session;

ScriptGoal goalOf(const std::string& marks) {
  const std::vector<ScriptGoal> goals = scriptGoals(*parseKeyScript(marks));
  EXPECT_EQ(goals.size(), 1u) << marks;
  return goals.at(0);
}

struct MeetCase {
  const char* before;  // the screen the goal is reached on
  const char* goal;
  const char* keys;  // what Show me types there
};

// The keys as a user types them: an F7 edit for each value of a function there is, F1 for one
// there is not, the chooser where two are linked.
const MeetCase kMeetCases[] = {
    {"", "{goal primary sin 2 360 90,1}", "{F1}SIN{Enter}2{Enter}360{Enter}90,1{Enter}1{Enter}"},
    {"{F1}sin{Enter}1{Enter}360{Enter}0,0{Enter}3{Enter}", "{goal primary cos -1.5 720 0,0}",
     "{F7}1{Enter}COS{Enter}{F7}2{Enter}-1.5{Enter}{F7}3{Enter}720{Enter}"},
    {"{F1}sin{Enter}1{Enter}360{Enter}0,0{Enter}3{Enter}", "{goal primary sin 1 360 0,.5}", "{F7}4{Enter}0,0.5{Enter}"},
    {"{F1}sin{Enter}1{Enter}360{Enter}0,0{Enter}3{Enter}", "{goal primary sin 1 360 0,0}{goal secondary cos 1 360 0,0}",
     "{F1}y{Enter}COS{Enter}1{Enter}360{Enter}0,0{Enter}"},
    {"{F1}sin{Enter}1{Enter}360{Enter}0,0{Enter}3{Enter}{F1}y{Enter}cos{Enter}1{Enter}360{Enter}0,0{Enter}",
     "{goal primary sin 2 360 0,0}{goal secondary cos 1 180 0,0}",
     "{F7}{Left}{Enter}2{Enter}2{Enter}{F7}{Enter}3{Enter}180{Enter}"},
};

class ShowMeTest : public ::testing::TestWithParam<MeetCase> {};

TEST_P(ShowMeTest, TypesTheKeysThatMeetTheGoal) {
  const MeetCase& c = GetParam();
  Session before(c.before);
  before.run();
  const ScriptGoal goal = goalOf(c.goal);
  EXPECT_FALSE(goalMet(before.state(), goal));
  const std::string keys = keysToMeet(before.state(), goal);
  EXPECT_EQ(keys, c.keys);
  Session after(std::string(c.before) + keys);
  after.run();
  EXPECT_TRUE(goalMet(after.state(), goal)) << keys;
}

INSTANTIATE_TEST_SUITE_P(Table, ShowMeTest, ::testing::ValuesIn(kMeetCases));

TEST(LessonGoals, AHeadlessRunGoesStraightThroughItsGoals) {
  const std::string keys = "{F1}sin{Enter}1{Enter}360{Enter}0,0{Enter}3{Enter}{F7}2{Enter}2{Enter}";
  Session plain(keys);
  plain.run();
  Session marked("{goal primary cos 1 360 0,0}" + keys.substr(0, 50) + "{goal primary sin 2 360 0,0}{goal secondary " +
                 "sin 1 360 0,0}" + keys.substr(50) + "{goal primary tan 1 360 0,0}");
  EXPECT_EQ(marked.run(), 0);
  EXPECT_TRUE(marked.fb().pixels == plain.fb().pixels);
  EXPECT_EQ(marked.tones(), plain.tones());
}

TEST(LessonGoals, TheTaskIsTheCaptionBeforeTheGoalOrTheDottedCurve) {
  EXPECT_EQ(goalTask(goalOf("{goal primary sin 1 360 0,0}"), ""), "Make the primary match the dotted curve");
  EXPECT_EQ(goalTask(goalOf("{goal primary sin 1 360 0,0}"), "Twice as tall"), "Twice as tall");
  EXPECT_EQ(goalTask(goalOf("{goal secondary sin 1 360 0,0}"), ""), "Make the secondary match the dotted curve");
  EXPECT_EQ(goalWords(goalOf("{goal primary sin 2 360 90,1}{goal secondary cos .5 180 0,-1}")),
            "primary SIN 2 360 90,1 and secondary COS 0.5 180 0,-1");
}

// A student at a goal: the keys it types, then Next once the check has found it met.
class StudentCues final : public ReplayCues {
 public:
  explicit StudentCues(const std::string& keys) {
    const Result<KeyScript> script = parseKeyScript(keys);
    for (const ScriptKey& k : script->keys) keys_.push_back(k.key);
  }
  void caption(std::string_view) override {}
  void progress(const ReplayProgress& p) override { last = p; }
  Key hold(bool stepPoint) override {
    if (stepPoint) log.push_back("held");
    return {};
  }
  double delay() override { return 0; }
  void goal(const ScriptGoal& g, std::string_view task, std::size_t number, std::size_t goals) override {
    goal_ = g;
    log.push_back("goal " + std::to_string(number) + " of " + std::to_string(goals) + ": " + goalTask(g, task));
  }
  Key holdGoal() override {
    if (goalMet(*state, goal_)) {
      log.push_back("matched");
      return {};
    }
    if (keys_.empty()) return Key::extended(ScanCode::kF8);  // gives up
    const Key k = keys_.front();
    keys_.pop_front();
    return k;
  }

  const GrapherState* state = nullptr;
  std::vector<std::string> log;
  ReplayProgress last;

 private:
  std::deque<Key> keys_;
  ScriptGoal goal_;
};

TEST(LessonGoals, AReplayHoldsAtAGoalWhileTheStudentsKeysGoToTheProgramAndGoesOnOnceMet) {
  const std::string lesson =
      "{F1}sin{Enter}1{Enter}360{Enter}0,0{Enter}3{Enter}{caption Twice as tall}{goal primary sin 2 360 0,0}"
      "{F2}{Right}{Enter}{pause}{goal primary sin 2 360 0,1}";
  // A near miss first, then the amplitude; at the last goal, the vertical shift.
  const std::string student = "{F7}2{Enter}2.01{Enter}{F7}2{Enter}2{Enter}{F7}4{Enter}0,1{Enter}";
  HeadlessPlatform live({});
  StudentCues cues(student);
  ReplayPlatform replay(live, *parseKeyScript(lesson), &cues);
  RecordingPlatform recorder(replay);
  Console console(recorder);
  Grapher grapher(console);
  cues.state = &grapher.state;
  runProgram(grapher);
  const std::vector<std::string> expected = {"goal 1 of 2: Twice as tall", "matched",
                                             "goal 2 of 2: Make the primary match the dotted curve", "matched"};
  EXPECT_EQ(cues.log, expected);
  EXPECT_EQ(cues.last.steps, 4u);
  // The lesson's keys and the student's, in the order the program took them.
  EXPECT_EQ(formatKeyScript(recorder.keys()),
            "{F1}sin{Enter}\n1{Enter}\n360{Enter}\n0,0{Enter}\n3{Enter}\n{F7}2{Enter}\n2.01{Enter}\n{F7}2{Enter}\n"
            "2{Enter}\n{F2}{Right}{Enter}\n{F7}4{Enter}\n0,1{Enter}\n");
  EXPECT_EQ(grapher.state.density, 1.5F);
  EXPECT_FALSE(replay.replaying());
}

// Show me at each goal of a shipped lesson: the lesson goes on through every one of them.
TEST(LessonGoals, EveryGoalOfTheShippedLessonsIsMetByShowMe) {
  for (const char* name : {"match-amplitude-period", "match-shifts", "match-linked-pair"}) {
    std::ifstream file(std::string(PELMORVIAN_DOCS) + "/../lessons/" + name + ".keys");
    const std::string text((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    const Result<KeyScript> lesson = parseKeyScript(text);
    ASSERT_TRUE(lesson.ok()) << name << ": " << lesson.error();
    const std::size_t goals = scriptGoals(*lesson).size();
    EXPECT_GE(goals, 2u) << name;
    // Types the keys that meet the goal where it is reached, then goes on once it is met.
    class ShowMe final : public ReplayCues {
     public:
      void caption(std::string_view) override {}
      void progress(const ReplayProgress&) override {}
      Key hold(bool) override { return {}; }
      double delay() override { return 0; }
      void goal(const ScriptGoal& g, std::string_view, std::size_t, std::size_t) override {
        goal_ = g;
        keys_.clear();
        const Result<KeyScript> shown = parseKeyScript(keysToMeet(*state, g));
        for (const ScriptKey& k : shown->keys) keys_.push_back(k.key);
      }
      Key holdGoal() override {
        if (keys_.empty()) {
          met += goalMet(*state, goal_) ? 1 : 0;
          return goalMet(*state, goal_) ? Key{} : Key::extended(ScanCode::kF8);
        }
        const Key k = keys_.front();
        keys_.pop_front();
        return k;
      }
      const GrapherState* state = nullptr;
      std::size_t met = 0;

     private:
      ScriptGoal goal_;
      std::deque<Key> keys_;
    } cues;
    HeadlessPlatform live({});
    ReplayPlatform replay(live, *lesson, &cues);
    Console console(replay);
    Grapher grapher(console);
    cues.state = &grapher.state;
    EXPECT_EQ(runProgram(grapher), 0) << name;
    EXPECT_EQ(cues.met, goals) << name;
  }
  // The README's example is the lesson shipped.
  std::ifstream readme(std::string(PELMORVIAN_DOCS) + "/../README.md");
  std::ifstream shipped(std::string(PELMORVIAN_DOCS) + "/../lessons/match-shifts.keys");
  const std::string readmeText((std::istreambuf_iterator<char>(readme)), std::istreambuf_iterator<char>());
  const std::string lessonText((std::istreambuf_iterator<char>(shipped)), std::istreambuf_iterator<char>());
  EXPECT_NE(readmeText.find("```keys\n" + lessonText + "```"), std::string::npos);
}

}  // namespace
}  // namespace pelmorvian
