// The page's keys in plain C++: which keydowns the program takes, and the queue with its test holds.
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "backends/web/web_key_queue.h"
#include "backends/web/web_keys.h"

namespace pelmorvian {
namespace {

// Checks the two halves of the page's key handling without a browser. The first half gives key
// presses to decideKey and compares the key it chooses and whether the program takes the press
// from the browser. The second half drives a KeyQueue through push, countPoll and take, in the
// order a polling program would use them, to pin down its order, its limit of sixteen keys, the
// precedence of Esc and the holds that make a key wait for a set number of polls.
struct KeyDownCase {
  std::string name;
  // Rows fill this by position: the key's name, then Ctrl, Alt, Cmd and repeat. Flags left out are
  // false, so {"F5", true} is Ctrl+F5.
  DomKeyDown press;
  std::optional<Key> key;
  // Separate from key because a press can be taken and still give no key: a held Enter has no key
  // but is kept from the browser.
  bool taken;
};

class DecideKeyTest : public ::testing::TestWithParam<KeyDownCase> {};

TEST_P(DecideKeyTest, TakesWhatTheProgramUsesAndLeavesTheBrowsersOwn) {
  const KeyDownCase& c = GetParam();
  const KeyDecision d = decideKey(c.press);
  EXPECT_EQ(d.key, c.key);
  EXPECT_EQ(d.taken, c.taken);
}

// Ctrl or Alt alone leaves a letter to the browser, but both together are how AltGr arrives, so
// "@" with both set is typed. A value of several characters counts only if it is a known name:
// "ab" and "Shift" give no key.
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

// Every key value a browser gives a key the program has a name for, written out here.
INSTANTIATE_TEST_SUITE_P(
    BrowserNames, DecideKeyTest,
    ::testing::Values(KeyDownCase{"Escape", {"Escape"}, Key::character(kEscChar), true},
                      KeyDownCase{"Esc", {"Esc"}, Key::character(kEscChar), true},
                      KeyDownCase{"Backspace", {"Backspace"}, Key::character(kBackspaceChar), true},
                      KeyDownCase{"ArrowLeft", {"ArrowLeft"}, Key::extended(ScanCode::kLeft), true},
                      KeyDownCase{"ArrowRight", {"ArrowRight"}, Key::extended(ScanCode::kRight), true},
                      KeyDownCase{"Right", {"Right"}, Key::extended(ScanCode::kRight), true},
                      KeyDownCase{"ArrowUp", {"ArrowUp"}, Key::extended(ScanCode::kUp), true},
                      KeyDownCase{"Up", {"Up"}, Key::extended(ScanCode::kUp), true},
                      KeyDownCase{"ArrowDown", {"ArrowDown"}, Key::extended(ScanCode::kDown), true},
                      KeyDownCase{"Down", {"Down"}, Key::extended(ScanCode::kDown), true},
                      KeyDownCase{"Home", {"Home"}, Key::extended(ScanCode::kHome), true},
                      KeyDownCase{"End", {"End"}, Key::extended(ScanCode::kEnd), true},
                      KeyDownCase{"PageUp", {"PageUp"}, Key::extended(ScanCode::kPageUp), true},
                      KeyDownCase{"PageDown", {"PageDown"}, Key::extended(ScanCode::kPageDown), true},
                      KeyDownCase{"Insert", {"Insert"}, Key::extended(ScanCode::kInsert), true},
                      KeyDownCase{"Delete", {"Delete"}, Key::extended(ScanCode::kDelete), true},
                      KeyDownCase{"Del", {"Del"}, Key::extended(ScanCode::kDelete), true},
                      KeyDownCase{"F1", {"F1"}, Key::extended(ScanCode::kF1), true},
                      KeyDownCase{"F2", {"F2"}, Key::extended(ScanCode::kF2), true},
                      KeyDownCase{"F3", {"F3"}, Key::extended(ScanCode::kF3), true},
                      KeyDownCase{"F4", {"F4"}, Key::extended(ScanCode::kF4), true},
                      KeyDownCase{"F6", {"F6"}, Key::extended(ScanCode::kF6), true},
                      KeyDownCase{"F7", {"F7"}, Key::extended(ScanCode::kF7), true},
                      KeyDownCase{"F8", {"F8"}, Key::extended(ScanCode::kF8), true},
                      KeyDownCase{"F9", {"F9"}, Key::extended(ScanCode::kF9), true},
                      KeyDownCase{"F10", {"F10"}, Key::extended(ScanCode::kF10), true},
                      KeyDownCase{"MisspeltPageDownIsNoKey", {"Pagedown"}, std::nullopt, false}),
    [](const ::testing::TestParamInfo<KeyDownCase>& c) { return c.param.name; });

TEST(KeyQueueTest, KeysComeOutInOrderAndEachOnce) {
  KeyQueue q;
  q.push(Key::character('a'));
  q.push(Key::extended(ScanCode::kF2));
  // Starts as the opposite of the expected answer, so the check below proves that countPoll wrote
  // it.
  bool mustWait = true;
  ASSERT_TRUE(q.countPoll(mustWait));
  EXPECT_FALSE(mustWait);
  EXPECT_EQ(q.take(), Key::character('a'));
  EXPECT_EQ(q.take(), Key::extended(ScanCode::kF2));
  EXPECT_TRUE(q.empty());
  EXPECT_EQ(q.taken(), 2u);
  // With the queue empty and no hold set, a poll has nothing to deliver and returns false.
  EXPECT_FALSE(q.countPoll(mustWait));
}

TEST(KeyQueueTest, AHeldKeyWaitsForItsPollsThenForTheKeyItself) {
  KeyQueue q;
  // The first argument counts keys from 0, so 1 is the second key; the second argument is the
  // poll, counted from the take before it, at which that key is due.
  q.hold(1, 3);  // the second key, as {after 3}
  q.push(Key::character('a'));
  bool mustWait = true;
  ASSERT_TRUE(q.countPoll(mustWait));
  q.take();
  // Polls 1 and 2 since the first key: not yet, even with a key there.
  q.push(Key::character('b'));
  EXPECT_FALSE(q.countPoll(mustWait));
  EXPECT_FALSE(q.countPoll(mustWait));
  // The third poll since the first key was taken reaches the hold's count. The key is already
  // queued, so mustWait is false and take can follow at once.
  EXPECT_TRUE(q.countPoll(mustWait));
  EXPECT_FALSE(mustWait);
  EXPECT_EQ(q.take(), Key::character('b'));
  // Its hold is spent: the next key comes at the next poll.
  q.push(Key::character('c'));
  EXPECT_TRUE(q.countPoll(mustWait));
}

TEST(KeyQueueTest, AHoldReachedBeforeItsKeyMakesThePollWait) {
  KeyQueue q;
  // The first key is due at poll 1 but was never pushed. The poll returns true with mustWait set,
  // which tells the caller to wait for the key instead of going on without it.
  q.hold(0, 1);
  bool mustWait = false;
  EXPECT_TRUE(q.countPoll(mustWait));
  EXPECT_TRUE(mustWait);
}

TEST(KeyQueueTest, ClearDropsTheKeysAndKeepsTheHolds) {
  KeyQueue q;
  q.hold(0, 2);
  q.push(Key::character('a'));
  // Clearing does not count as taking: the next key pushed is still key 0, so the hold for two
  // polls applies to 'b' although 'a' was there first.
  q.clear();
  EXPECT_TRUE(q.empty());
  bool mustWait = false;
  q.push(Key::character('b'));
  EXPECT_FALSE(q.countPoll(mustWait));
  EXPECT_TRUE(q.countPoll(mustWait));
  EXPECT_EQ(q.take(), Key::character('b'));
}

// Type-ahead as a keyboard's: sixteen keys wait, the seventeenth is dropped until one is taken.
TEST(KeyQueueTest, KeysPastTheTypeAheadAreDropped) {
  KeyQueue q;
  for (int i = 0; i < 16; ++i) EXPECT_EQ(q.push(Key::character('a')), KeyQueue::Pushed::kQueued) << i;
  EXPECT_TRUE(q.full());
  EXPECT_EQ(q.push(Key::character('b')), KeyQueue::Pushed::kDropped);
  // A function key gets no preference over a character when the queue is full; of the keys tried
  // here only Esc does.
  EXPECT_EQ(q.push(Key::extended(ScanCode::kF5)), KeyQueue::Pushed::kDropped);
  EXPECT_EQ(q.take(), Key::character('a'));
  EXPECT_FALSE(q.full());
  EXPECT_EQ(q.push(Key::character('c')), KeyQueue::Pushed::kQueued);
  std::size_t waiting = 0;
  Key last;
  while (!q.empty()) {
    last = q.take();
    ++waiting;
  }
  // Fifteen of the first sixteen 'a' keys are left after one take, and 'c' makes sixteen. Neither
  // dropped key is among them.
  EXPECT_EQ(waiting, 16u);
  EXPECT_EQ(last, Key::character('c'));
}

// Esc stops a plot at its next poll however much was typed before it: it goes first.
TEST(KeyQueueTest, EscGoesBeforeTheKeysTypedAheadOfIt) {
  KeyQueue q;
  EXPECT_EQ(q.push(Key::character(kEscChar)), KeyQueue::Pushed::kQueued);
  EXPECT_EQ(q.take(), Key::character(kEscChar));
  for (int i = 0; i < 20; ++i) q.push(Key::character('x'));
  // Of the twenty 'x' keys sixteen were waiting. Esc throws them out and stands alone, which is
  // why the queue is empty after one take. Pushed to an empty queue, as above, it reports plain
  // kQueued.
  EXPECT_EQ(q.push(Key::character(kEscChar)), KeyQueue::Pushed::kAfterDropping);
  EXPECT_EQ(q.take(), Key::character(kEscChar));
  EXPECT_TRUE(q.empty());
}

}  // namespace
}  // namespace pelmorvian
