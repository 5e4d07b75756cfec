// The telemetry quotas on a clock of the test's: buckets that refill, how long a refusal says to
// wait, the daily row cap and its new day, and a bounded memory of senders.
#include <gtest/gtest.h>

#include "server/Quota.h"

namespace server::testing {
namespace {

constexpr double kMidnight = 1'800'000'000 - 1'800'000'000 % 86400;

TEST(QuotaTest, BucketsRefuseABurstPastTheirSizeAndRefillSteadily) {
  double now = kMidnight + 100;
  RequestQuota quota({.perMinute = 6, .addressFactor = 2, .rowsPerDay = 1000}, [&] { return now; });
  for (int i = 0; i < 6; ++i) EXPECT_EQ(quota.TakeIdentity("install:a", 1), 0) << i;
  // One token every 10 s.
  EXPECT_EQ(quota.TakeIdentity("install:a", 1), 10);
  now += 4;
  EXPECT_EQ(quota.TakeIdentity("install:a", 1), 6);
  now += 6;
  EXPECT_EQ(quota.TakeIdentity("install:a", 1), 0);
  EXPECT_EQ(quota.TakeIdentity("install:b", 1), 0) << "each identity has its own bucket";
  // An address may send addressFactor times as much.
  for (int i = 0; i < 12; ++i) EXPECT_EQ(quota.TakeAddress("203.0.113.9"), 0) << i;
  EXPECT_EQ(quota.TakeAddress("203.0.113.9"), 5);
  EXPECT_EQ(quota.TakeAddress("203.0.113.10"), 0);
}

TEST(QuotaTest, RowsPerDayAreCappedUntilTheNextUtcDay) {
  double now = kMidnight + 86400 - 1000;
  RequestQuota quota({.perMinute = 1000, .rowsPerDay = 10}, [&] { return now; });
  EXPECT_EQ(quota.TakeIdentity("install:a", 6), 0);
  EXPECT_EQ(quota.TakeIdentity("install:a", 5), 1000) << "a batch past the cap is refused whole until midnight";
  EXPECT_EQ(quota.TakeIdentity("install:a", 4), 0) << "the refused batch did not count";
  EXPECT_EQ(quota.TakeIdentity("install:a", 1), 1000);
  now += 1000;
  EXPECT_EQ(quota.TakeIdentity("install:a", 10), 0);
}

TEST(QuotaTest, AFloodOfSendersIsForgottenRatherThanKept) {
  double now = kMidnight;
  RequestQuota quota({.perMinute = 1, .rowsPerDay = 1000, .maxTracked = 100}, [&] { return now; });
  EXPECT_EQ(quota.TakeIdentity("install:kept", 1), 0);
  EXPECT_GT(quota.TakeIdentity("install:kept", 1), 0);
  // Distinct senders past the bound: the memory is cleared, not grown.
  for (int i = 0; i < 1000; ++i) quota.TakeAddress("10.0.0." + std::to_string(i));
  EXPECT_EQ(quota.TakeIdentity("install:kept", 1), 0);
}

}  // namespace
}  // namespace server::testing
