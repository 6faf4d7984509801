// Outcome: success only when said by name. Result: a value, or the reason there is none.
#include "console/result.h"

#include <gtest/gtest.h>

#include <string>

namespace pelmorvian {
namespace {

// Pins down how Outcome and Result report success and failure through ok, the test as a condition,
// and error. A success has an empty reason, so a failure must never have one: an empty reason is
// replaced by a fixed text.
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
  // Leaving the reason out must behave the same as giving an empty one.
  const Outcome unnamed = Failure{};
  EXPECT_FALSE(unnamed.ok());
  EXPECT_EQ(unnamed.error(), "failed, no reason given");
}

TEST(ResultTest, AValueIsReadThroughAConstResult) {
  // Being const, it makes * and -> compile only if both work on a result that cannot be changed.
  const Result<std::string> value = std::string("sin");
  ASSERT_TRUE(value.ok());
  EXPECT_EQ(*value, "sin");
  EXPECT_EQ(value->size(), 3u);
  EXPECT_EQ(value.error(), "");
}

TEST(ResultTest, AFailureHasNoValueAndKeepsItsReason) {
  const Result<std::string> failed = Failure{"cannot read the key file k.txt: No such file or directory"};
  EXPECT_FALSE(failed.ok());
  EXPECT_FALSE(failed);
  EXPECT_EQ(failed.error(), "cannot read the key file k.txt: No such file or directory");
}

}  // namespace
}  // namespace pelmorvian
