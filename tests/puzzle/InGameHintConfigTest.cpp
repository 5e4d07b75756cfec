/*
 * Checks the hint settings: default values, the number of cells a hint fills for a board size,
 * remote overrides and removal of repeats. A list given in JSON replaces the whole default list,
 * while fields it leaves out keep their values.
 */
#include "records/InGameHintConfig.h"

#include <gtest/gtest.h>

namespace game {
namespace {

TEST(InGameHintConfigTest, DefaultsAndLookup) {
  InGameHintConfig config;
  EXPECT_EQ(config.watchAdReward, 5);
  EXPECT_EQ(config.maxReceivedDailyReward, 20);
  EXPECT_EQ(config.dailyRewardHints, (std::vector<std::int32_t>{1, 2, 3}));
  EXPECT_EQ(config.GetFilling({15, 15}), 4);
  EXPECT_EQ(config.GetFilling({25, 25}), 6);
  // The larger side, 30, decides; the 2 plays no part.
  EXPECT_EQ(config.GetFilling({30, 2}), 7);
  EXPECT_EQ(config.GetFilling({12, 12}), 3);
}

TEST(InGameHintConfigTest, RemoteListsReplaceDefaults) {
  InGameHintConfig config;
  ReadJson(Json::parse(R"({"dailyRewardHints":[],"watchAdReward":2})"), config);
  EXPECT_TRUE(config.dailyRewardHints.empty());
  EXPECT_EQ(config.watchAdReward, 2);
  EXPECT_EQ(config.filling, InGameHintConfig::DefaultFilling());
  ReadJson(Json::parse(R"({"filling":[{"size":10,"fill":9}]})"), config);
  EXPECT_EQ(config.filling, (std::vector<HintConfig>{{10, 9}}));
  // A size given as text is rejected with an exception, not converted.
  EXPECT_ANY_THROW(ReadJson(Json::parse(R"({"filling":[{"size":"10"}]})"), config));
}

TEST(InGameHintConfigTest, ClearDuplicationOnBothLists) {
  InGameHintConfig config;
  config.filling = {{10, 3}, {10, 3}, {10, 4}};
  // Repeats go even when they are not neighbours, and first appearances keep their order.
  config.dailyRewardHints = {1, 1, 2, 1, 3};
  config.ClearDuplication();
  EXPECT_EQ(config.filling, (std::vector<HintConfig>{{10, 3}, {10, 4}}));
  EXPECT_EQ(config.GetFilling({10, 10}), 3);
  EXPECT_EQ(config.dailyRewardHints, (std::vector<std::int32_t>{1, 2, 3}));
}

}  // namespace
}  // namespace game
