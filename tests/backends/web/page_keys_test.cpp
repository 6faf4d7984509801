// The page's keys in plain C++: which keydowns the program takes, and the queue with its test holds.
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "backends/web/web_key_queue.h"
#include "backends/web/web_keys.h"

namespace pelmorvian {
namespace {

struct KeyDownCase {
  std::string name;
  DomKeyDown press;
  std::optional<Key> key;
  bool taken;
};

class DecideKeyTest : public ::testing::TestWithParam<KeyDownCase> {};

TEST_P(DecideKeyTest, TakesWhatTheProgramUsesAndLeavesTheBrowsersOwn) {
  const KeyDownCase& c = GetParam();
  const KeyDecision d = decideKey(c.press);
  EXPECT_EQ(d.key, c.key);
  EXPECT_EQ(d.taken, c.taken);
}

INSTANTIATE_TEST_SUITE_P(
    Presses, DecideKeyTest,
    ::testing::Values(KeyDownCase{"F5", {"F5"}, Key::extended(ScanCode::kF5), true},
                      KeyDownCase{"OlderBrowsersLeft", {"Left"}, Key::extended(ScanCode::kLeft), true},
                      KeyDownCase{"Enter", {"Enter"}, Key::character(kEnterChar), true},
                      KeyDownCase{"HeldEnterDoesNotRepeat", {"Enter", false, false, false, true}, std::nullopt, true},
                      KeyDownCase{"HeldArrowRepeats",
                                  {"ArrowRight", false, false, false, true},
                                  Key::extended(ScanCode::kRight),
                                  true},
                      KeyDownCase{"HeldF1DoesNotRepeat", {"F1", false, false, false, true}, std::nullopt, true},
                      KeyDownCase{"CtrlF5StaysTheBrowsers", {"F5", true}, std::nullopt, false},
                      KeyDownCase{"CmdLetterStaysTheBrowsers", {"a", false, false, true}, std::nullopt, false},
                      KeyDownCase{"CtrlLetterStaysTheBrowsers", {"f", true}, std::nullopt, false},
                      KeyDownCase{"AltLetterStaysTheBrowsers", {"f", false, true}, std::nullopt, false},
                      KeyDownCase{"AltGrTypes", {"@", true, true}, Key::character('@'), true},
                      KeyDownCase{"CodePage437Character", {"\xC3\xA9"}, Key::character('\x82'), true},
                      KeyDownCase{"TwoCharactersAreNoKey", {"ab"}, std::nullopt, false},
                      KeyDownCase{"UnknownNameIsNoKey", {"Shift"}, std::nullopt, false},
                      KeyDownCase{"EmptyIsNoKey", {""}, std::nullopt, false}),
    [](const ::testing::TestParamInfo<KeyDownCase>& c) { return c.param.name; });

TEST(KeyQueueTest, KeysComeOutInOrderAndEachOnce) {
  KeyQueue q;
  q.push(Key::character('a'));
  q.push(Key::extended(ScanCode::kF2));
  bool mustWait = true;
  ASSERT_TRUE(q.countPoll(mustWait));
  EXPECT_FALSE(mustWait);
  EXPECT_EQ(q.take(), Key::character('a'));
  EXPECT_EQ(q.take(), Key::extended(ScanCode::kF2));
  EXPECT_TRUE(q.empty());
  EXPECT_EQ(q.taken(), 2u);
  EXPECT_FALSE(q.countPoll(mustWait));
}

TEST(KeyQueueTest, AHeldKeyWaitsForItsPollsThenForTheKeyItself) {
  KeyQueue q;
  q.hold(1, 3);  // the second key, as {after 3}
  q.push(Key::character('a'));
  bool mustWait = true;
  ASSERT_TRUE(q.countPoll(mustWait));
  q.take();
  // Polls 1 and 2 since the first key: not yet, even with a key there.
  q.push(Key::character('b'));
  EXPECT_FALSE(q.countPoll(mustWait));
  EXPECT_FALSE(q.countPoll(mustWait));
  EXPECT_TRUE(q.countPoll(mustWait));
  EXPECT_FALSE(mustWait);
  EXPECT_EQ(q.take(), Key::character('b'));
  // Its hold is spent: the next key comes at the next poll.
  q.push(Key::character('c'));
  EXPECT_TRUE(q.countPoll(mustWait));
}

TEST(KeyQueueTest, AHoldReachedBeforeItsKeyMakesThePollWait) {
  KeyQueue q;
  q.hold(0, 1);
  bool mustWait = false;
  EXPECT_TRUE(q.countPoll(mustWait));
  EXPECT_TRUE(mustWait);
}

TEST(KeyQueueTest, ClearDropsTheKeysAndKeepsTheHolds) {
  KeyQueue q;
  q.hold(0, 2);
  q.push(Key::character('a'));
  q.clear();
  EXPECT_TRUE(q.empty());
  bool mustWait = false;
  q.push(Key::character('b'));
  EXPECT_FALSE(q.countPoll(mustWait));
  EXPECT_TRUE(q.countPoll(mustWait));
  EXPECT_EQ(q.take(), Key::character('b'));
}

}  // namespace
}  // namespace pelmorvian
