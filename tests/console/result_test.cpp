// Outcome: success only when said by name.
#include "console/result.h"

#include <gtest/gtest.h>

namespace pelmorvian {
namespace {

TEST(OutcomeTest, DoneIsTheOnlySuccessAndHasNoReason) {
  const Outcome done = Outcome::done();
  EXPECT_TRUE(done.ok());
  EXPECT_EQ(done.error(), "");
}

TEST(OutcomeTest, AFailureKeepsItsReason) {
  const Outcome failed = Failure{"out.png: No space left on device"};
  EXPECT_FALSE(failed.ok());
  EXPECT_FALSE(failed);
  EXPECT_EQ(failed.error(), "out.png: No space left on device");
}

TEST(OutcomeTest, AFailureWithAnEmptyReasonIsStillAFailureAndSaysSo) {
  const Outcome failed = Failure{""};
  EXPECT_FALSE(failed.ok());
  EXPECT_EQ(failed.error(), "failed, no reason given");
  const Outcome unnamed = Failure{};
  EXPECT_FALSE(unnamed.ok());
  EXPECT_EQ(unnamed.error(), "failed, no reason given");
}

}  // namespace
}  // namespace pelmorvian
