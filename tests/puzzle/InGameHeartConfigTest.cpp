/*
 * Checks how heart counts are looked up by board size and how the table reacts to remote data and
 * repeated rows. A lookup takes the larger side, needs an exact row for it and otherwise returns a
 * fallback.
 */
#include "records/InGameHeartConfig.h"

#include <gtest/gtest.h>

#include "game/Vector2Int.h"

namespace game {
namespace {

TEST(InGameHeartConfigTest, LooksUpTheLargerSideWithoutGuessing) {
  InGameHeartConfig config;
  struct Case {
    Vector2Int size;
    int newGame;
    int reward;
  };
  // {20, 5} gives 6, the count for 20, not the 10 for 5. {31, 30} falls back to 5, because a near
  // size is not used.
  const Case cases[] = {
      {{5, 5}, 10, 10}, {{15, 15}, 5, 5}, {{25, 25}, 8, 8},
      {{10, 15}, 5, 5}, {{20, 5}, 6, 6},  {{12, 12}, 5, 5},  // no row for 12: the fallback
      {{0, 0}, 5, 5},   {{31, 30}, 5, 5},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(config.GetNewGame(c.size), c.newGame) << c.size.x << "x" << c.size.y;
    EXPECT_EQ(config.GetReward(c.size), c.reward) << c.size.x << "x" << c.size.y;
  }
}

TEST(InGameHeartConfigTest, RemoteTableReplacesOnlyWhatItNames) {
  InGameHeartConfig config;
  ReadJson(Json::parse(R"({"newGame":[{"size":10,"heart":7}],"unknown":1})"), config);
  EXPECT_EQ(config.GetNewGame({10, 10}), 7);
  EXPECT_EQ(config.GetNewGame({5, 5}), 5);  // the default row for 5 is gone
  EXPECT_EQ(config.GetReward({5, 5}), 10);
  // The JSON names only newGame, so reward keeps its defaults.
  EXPECT_EQ(config.reward, InGameHeartConfig::DefaultTable());
}

TEST(InGameHeartConfigTest, ClearDuplicationKeepsFirstOfEachRow) {
  InGameHeartConfig config;
  config.newGame = {{10, 3}, {10, 3}, {10, 4}, {5, 1}, {10, 3}};
  config.reward = {{5, 5}, {5, 5}};
  config.ClearDuplication();
  EXPECT_EQ(config.newGame, (std::vector<HeartConfig>{{10, 3}, {10, 4}, {5, 1}}));
  EXPECT_EQ(config.reward, (std::vector<HeartConfig>{{5, 5}}));
  // {10, 4} survives because whole rows are compared, not sizes.
  EXPECT_EQ(config.GetNewGame({10, 10}), 3);  // same size, other hearts: the first still wins
  EXPECT_EQ(std::hash<HeartConfig>{}({6, 3}), static_cast<std::size_t>(6 ^ 3));
}

}  // namespace
}  // namespace game
