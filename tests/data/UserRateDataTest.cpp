/*
 * Checks the rules that let the rating prompt appear, and the wait that follows a reset. A table
 * of cases passes config and time in directly and compares both the answer and its log line.
 * Further tests call the form without arguments, which finds its minimum of wins through the
 * owning DataSystem, and Reset, which takes its time from the fixed clock.
 */
#include "data/UserRateData.h"

#include <gtest/gtest.h>

#include "data/DataSystem.h"
#include "data/DataTestUtil.h"
#include "records/RateConfig.h"
#include "records/RemoteConfigData.h"
#include "platform/AppInfo.h"

namespace game {
namespace {

using base::LogLevel;
using testing::kTestNow;

struct RateCase {
  const char* what;
  RateStatus status;
  int winGame;
  int minWinGame;
  std::int64_t lastShowTime;
  int minTimeToShow;
  bool expected;
  std::string log;
};

TEST(UserRateDataTest, CanShowRateDecidesAndSaysWhy) {
  base::Log::SetStderr(false);
  // The rated and waived rows have ample wins and no wait, so status alone refuses them. Both
  // limits are inclusive: 20 wins of 20 pass, as do 604800 elapsed seconds of 604800, while 604799
  // fail. A last show time in the future gives -100, refused even with a zero wait.
  const RateCase cases[] = {
      {"rated", RateStatus::Rated, 100, 20, 0, 0, false, "[Rate] Failed: Status is Rated"},
      {"waived", RateStatus::WaiveOnThisVersion, 100, 20, 0, 0, false, "[Rate] Failed: Status is WaiveOnThisVersion"},
      {"too few wins", RateStatus::NotShowYet, 19, 20, 0, 0, false, "[Rate] Failed: winGame [19] < kMinWinGame [20]"},
      {"exactly due", RateStatus::NotShowYet, 20, 20, kTestNow - 604800, 604800, true, "[Rate] Success!"},
      {"one second early", RateStatus::NotShowYet, 20, 20, kTestNow - 604799, 604800, false,
       "[Rate] Failed: currentTime [1700000000] - lastShowTime [1699395201] = [604799] < kMinTimeToShow [604800]"},
      {"postponed into the future", RateStatus::NotShowYet, 25, 20, kTestNow + 100, 0, false,
       "[Rate] Failed: currentTime [1700000000] - lastShowTime [1700000100] = [-100] < kMinTimeToShow [0]"},
  };
  for (const RateCase& c : cases) {
    UserRateData rate;
    rate.status = c.status;
    rate.winGame = c.winGame;
    rate.lastShowTime = c.lastShowTime;
    rate.minTimeToShow = c.minTimeToShow;
    RateConfig config;
    config.minWinGame = c.minWinGame;
    // Created anew for each case, so the single entry expected below belongs to this call.
    base::LogCapture capture;
    EXPECT_EQ(rate.CanShowRate(config, kTestNow), c.expected) << c.what;
    ASSERT_EQ(capture.Entries().size(), 1u) << c.what;
    EXPECT_EQ(capture.Entries()[0].message, c.log) << c.what;
  }
}

TEST(UserRateDataTest, CanShowRateReadsTheStoredRemoteConfig) {
  testing::TempRoot root;
  testing::FixedClock clock(kTestNow);
  DataSystem data(root.Path());
  auto& rate = data.Get<UserRateData>();
  rate.winGame = 10;
  EXPECT_FALSE(rate.CanShowRate());
  data.Get<RemoteConfigData>().rate.minWinGame = 10;
  EXPECT_TRUE(rate.CanShowRate());
  UserRateData loose;  // no system: the built-in minimum of 20
  // 19 wins would satisfy the 10 just stored in data, so a refusal shows that loose does not read
  // it.
  loose.winGame = 19;
  EXPECT_FALSE(loose.CanShowRate());
}

TEST(UserRateDataTest, ResetStartsAWaitOfWholeDays) {
  testing::FixedClock clock(kTestNow);
  platform::AppInfo::SetVersionTextOverride("2.0.1");
  std::set<int> seen;
  for (int i = 0; i < 200; ++i) {
    UserRateData rate;
    // Wins and status start away from their reset values, so the checks below can see Reset change
    // them.
    rate.winGame = 30;
    rate.status = RateStatus::Rated;
    rate.Reset();
    EXPECT_EQ(rate.winGame, 0);
    EXPECT_EQ(rate.status, RateStatus::NotShowYet);
    EXPECT_EQ(rate.lastShowTime, kTestNow);
    EXPECT_EQ(rate.currentVersion, "2.0.1");
    EXPECT_EQ(rate.minTimeToShow % 86400, 0);
    EXPECT_GE(rate.minTimeToShow, 7 * 86400);
    EXPECT_LE(rate.minTimeToShow, 14 * 86400);
    seen.insert(rate.minTimeToShow / 86400);
  }
  platform::AppInfo::SetVersionTextOverride("");
  // With 200 even draws from eight values, missing one is vanishingly unlikely.
  EXPECT_EQ(seen.size(), 8u);  // every day count from 7 to 14 turns up
}

}  // namespace
}  // namespace game
