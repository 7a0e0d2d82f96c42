/*
 * Takes one UpdateRetry through two runs of failures and their recoveries, passing times as
 * offsets from one start so that nothing has to sleep.
 */
#include "app/update_retry.h"

#include <gtest/gtest.h>

namespace briskole {
namespace {

using namespace std::chrono_literals;

TEST(UpdateRetry, AFailureIsToldOnceUntilItChangesAndTheRecoveryOnce) {
  UpdateRetry retry(5000ms);
  const auto now = UpdateRetry::Clock::now();
  EXPECT_FALSE(retry.owed());
  EXPECT_EQ(retry.untilNextTry(now), std::chrono::milliseconds::max());
  EXPECT_EQ(retry.succeeded(), "");

  EXPECT_TRUE(retry.failed("disk full", now));
  EXPECT_TRUE(retry.owed());
  EXPECT_EQ(retry.untilNextTry(now + 1000ms), 4000ms);
  // The deadline is 5000 ms after the failure, so at 6000 ms the wait is 0, not -1000.
  EXPECT_EQ(retry.untilNextTry(now + 6000ms), 0ms);
  EXPECT_FALSE(retry.failed("disk full", now + 5000ms));
  EXPECT_TRUE(retry.failed("lock held", now + 10000ms));
  // The repeated failure that was not to be logged counts too.
  EXPECT_EQ(retry.succeeded(), "the update succeeded again, after 3 failed tries");
  EXPECT_FALSE(retry.owed());
  EXPECT_EQ(retry.succeeded(), "");

  // The same failure after a recovery is news again.
  EXPECT_TRUE(retry.failed("disk full", now));
  EXPECT_EQ(retry.succeeded(), "the update succeeded again, after 1 failed try");
}

}  // namespace
}  // namespace briskole
