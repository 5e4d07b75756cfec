/*
 * Checks the rules of the player's inventory record: levels are listed once, hints stay between 0
 * and the largest 32-bit value, the daily reward falls due by UTC day, and a merge unites lists.
 * The records are built in memory and not saved, so no folder is needed. The daily reward reads
 * the time through FixedClock, which has to be set up before the record is asked.
 */
#include "records/UserInventoryData.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>

#include "base/Log.h"
#include "data/DataTestUtil.h"

namespace game {
namespace {

using testing::FixedClock;

TEST(UserInventoryDataTest, FreshInventory) {
  UserInventoryData d;
  EXPECT_EQ(d.hint, 5);
  EXPECT_EQ(d.lastReceiveDailyReward, 0);
  EXPECT_EQ(d.dailyRewardDay, 0);
  EXPECT_TRUE(d.completedLevelIds.empty());
  EXPECT_EQ(d.DataType(), game::DataType::SeparatedShared);
}

TEST(UserInventoryDataTest, CompletedLevelsAreAddedOnce) {
  UserInventoryData d;
  d.AddCompletedLevel("b");
  d.AddCompletedLevel("a");
  d.AddCompletedLevel("b");
  // The order of first completion is kept and not sorted, and the second "b" adds nothing.
  EXPECT_EQ(d.completedLevelIds, (std::vector<std::string>{"b", "a"}));
  EXPECT_TRUE(d.IsLevelCompleted("a"));
  EXPECT_FALSE(d.IsLevelCompleted("c"));
  EXPECT_FALSE(d.IsLevelCompleted(""));
}

TEST(UserInventoryDataTest, HintCountStopsAtItsLimits) {
  constexpr std::int32_t kMax = std::numeric_limits<std::int32_t>::max();
  struct Case {
    std::int32_t start;
    std::int64_t amount;
    std::int32_t expected;
  };
  // The amount has 64 bits, so adding first and clamping afterwards would overflow for 3 +
  // INT64_MAX. A negative start is clamped as well: -7 + 1 is -6, which ends at 0.
  const Case cases[] = {
      {5, 3, 8},  {kMax - 2, 2, kMax}, {kMax - 2, 3, kMax}, {kMax, kMax, kMax}, {3, INT64_MAX, kMax},
      {1, -1, 0}, {0, -1, 0},          {2, INT64_MIN, 0},   {-7, 1, 0},  // a count that went negative in an older build
                                                                         // comes back to 0
  };
  for (const Case& c : cases) {
    UserInventoryData d;
    d.hint = c.start;
    d.AddHints(c.amount);
    EXPECT_EQ(d.hint, c.expected) << c.start << " + " << c.amount;
  }
  // The reported reproducer: a payout of INT_MAX on 5 hints, then another.
  UserInventoryData d;
  d.AddHints(2147483647);
  d.AddHints(2147483647);
  EXPECT_EQ(d.hint, kMax);
}

TEST(UserInventoryDataTest, DailyRewardOncePerUtcDay) {
  const std::int64_t day = 19675;  // 2023-11-14
  FixedClock clock(day * 86400 + 5);
  UserInventoryData d;
  EXPECT_TRUE(d.CanReceiveDailyReward());
  d.ReceiveDailyReward();
  // The record stores a day number counted from 1970, not seconds, so any time within the day
  // gives the same value.
  EXPECT_EQ(d.lastReceiveDailyReward, day);
  EXPECT_FALSE(d.CanReceiveDailyReward());
  clock.Set(day * 86400 + 86399);  // 23:59:59 the same day
  EXPECT_FALSE(d.CanReceiveDailyReward());
  clock.Set((day + 1) * 86400);  // midnight UTC
  EXPECT_TRUE(d.CanReceiveDailyReward());
  // A clock set back before the paid day: nothing due, and receiving keeps the later day.
  clock.Set((day - 3) * 86400);
  EXPECT_FALSE(d.CanReceiveDailyReward());
  d.ReceiveDailyReward();
  EXPECT_EQ(d.lastReceiveDailyReward, day);
}

TEST(UserInventoryDataTest, MergeUnitesListsAndTakesTheCloudVersion) {
  UserInventoryData local;
  local.hint = 7;
  local.lastReceiveDailyReward = 100;
  local.dailyRewardDay = 1;
  local.completedLevelIds = {"a", "b"};
  local.milestones = {10};
  local.shownTutorialIds = {};
  local.Version = 3;
  UserInventoryData cloud;
  cloud.hint = 50;
  cloud.lastReceiveDailyReward = 200;
  cloud.dailyRewardDay = 2;
  cloud.completedLevelIds = {"b", "c", "c"};
  cloud.milestones = {20, 10};
  cloud.shownTutorialIds = {"fill"};
  cloud.Version = 9;

  local.Merge(cloud);
  // Local entries come first, followed by the cloud's new ones in their order. "b" is already
  // there, and the repeated "c" is added once.
  EXPECT_EQ(local.completedLevelIds, (std::vector<std::string>{"a", "b", "c"}));
  EXPECT_EQ(local.milestones, (std::vector<std::int32_t>{10, 20}));
  EXPECT_EQ(local.shownTutorialIds, std::vector<std::string>{"fill"});
  EXPECT_EQ(local.Version, 9);
  // Hints and both reward fields keep the local values although the cloud's are higher. Merging
  // them by taking the larger one would change this rule.
  EXPECT_EQ(local.hint, 7);
  EXPECT_EQ(local.lastReceiveDailyReward, 100);
  EXPECT_EQ(local.dailyRewardDay, 1);
}

TEST(UserInventoryDataTest, MergeAddsABoundedNumberOfEntries) {
  base::LogCapture log;
  UserInventoryData local;
  local.completedLevelIds = {"mine"};
  UserInventoryData cloud;
  // A broken or hostile cloud copy: far more ids than the game has levels, and one huge id.
  cloud.completedLevelIds.push_back(std::string(100000, 'x'));
  for (int i = 0; i < 100000; ++i) cloud.completedLevelIds.push_back("level-" + std::to_string(i));
  for (int i = 0; i < 100000; ++i) cloud.milestones.push_back(i);

  local.Merge(cloud);
  // The limit counts additions, so the entry already there comes on top. Each list has its own
  // limit, as the milestones below show.
  ASSERT_EQ(local.completedLevelIds.size(), 1 + UserInventoryData::kMaxMergeAdditions);
  EXPECT_EQ(local.completedLevelIds[0], "mine");
  // The oversized id stood first in the cloud list. It is skipped without ending the merge or
  // using up one of the additions.
  EXPECT_EQ(local.completedLevelIds[1], "level-0");
  EXPECT_EQ(local.milestones.size(), UserInventoryData::kMaxMergeAdditions);
  EXPECT_TRUE(log.Contains("[UserInventoryData] Merge left out"));

  // Another merge of the same copy adds its next share, never the oversized id.
  local.Merge(cloud);
  // Ids already present don't count towards the limit, so the second merge passes over the first
  // share and adds as many again.
  EXPECT_EQ(local.completedLevelIds.size(), 1 + 2 * UserInventoryData::kMaxMergeAdditions);
  for (const auto& id : local.completedLevelIds) EXPECT_LE(id.size(), UserInventoryData::kMaxMergedIdLength);
}

}  // namespace
}  // namespace game
