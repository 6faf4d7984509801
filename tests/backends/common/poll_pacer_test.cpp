// The plot's pace: polls spread over time at their rate, no catching up after a pause.
#include <gtest/gtest.h>

#include "backends/common/poll_pacer.h"

namespace pelmorvian {
namespace {

TEST(PollPacerTest, UnpacedNeverSleeps) {
  for (const long rate : {0L, -5L}) {
    PollPacer pacer(rate);
    for (int i = 0; i < 1000; ++i) EXPECT_EQ(pacer.delayBefore(0), 0);
  }
}

TEST(PollPacerTest, PollsAtOnceComeOneIntervalApart) {
  PollPacer pacer(100);  // a poll each 10 ms
  EXPECT_EQ(pacer.delayBefore(1.0), 0);
  EXPECT_NEAR(pacer.delayBefore(1.0), 0.01, 1e-12);
  EXPECT_NEAR(pacer.delayBefore(1.01), 0.01, 1e-12);  // the second poll was due at 1.01
}

TEST(PollPacerTest, ShortDelaysAreNotSleptButStillCounted) {
  PollPacer pacer(5000);  // 0.2 ms apart
  // Polls due less than 1 ms ahead are made at once, a sleep that short would oversleep; the
  // one due 1 ms ahead is a rounding away from it either way.
  for (int i = 0; i < 5; ++i) EXPECT_EQ(pacer.delayBefore(2.0), 0) << "poll " << i;
  pacer.delayBefore(2.0);
  // The seventh is due 1.2 ms ahead, counting those made at once: the pacer sleeps to it.
  EXPECT_NEAR(pacer.delayBefore(2.0), 0.0012, 1e-12);
}

TEST(PollPacerTest, APauseRestartsTheCountInsteadOfCatchingUp) {
  PollPacer pacer(100);
  pacer.delayBefore(0);
  pacer.delayBefore(0);
  // A second later: the missed polls are not run at once; the pace starts again from now.
  EXPECT_EQ(pacer.delayBefore(1.0), 0);
  EXPECT_NEAR(pacer.delayBefore(1.0), 0.01, 1e-12);
}

}  // namespace
}  // namespace pelmorvian
