/*
 * Checks the look-ups of the in-memory catalogue: levels, their packs and chains by id, cached
 * level lists by pack id, and pictures by name. The fixture puts the id "shared" in three packs,
 * so the object that comes back shows the search order. The cached lists come from InitCaching,
 * which has to run after the packs are filled and again when they change. AssetRefs is tested on
 * its own, with a name map that follows its list of sprites.
 */
#include "puzzle/GameLevelConfigs.h"

#include <gtest/gtest.h>

#include "puzzle/TextPicture.h"

namespace game {
namespace {

// Each call makes a new object, so two levels with the same id are still different pointers, and
// comparing pointers tells which pack a level came from.
LevelConfigPtr Level(const std::string& id) {
  auto level = std::make_shared<LevelConfig>();
  level->id = id;
  return level;
}

LevelPack Pack(const std::string& id, std::vector<LevelConfigPtr> levels) {
  LevelPack pack;
  pack.id = id;
  pack.levelConfigs = std::move(levels);
  return pack;
}

class GameLevelConfigsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    configs.levelPacks.push_back(Pack("animals", {first, shared}));
    configs.levelPacks.push_back(Pack("food", {Level("shared"), Level("apple")}));
    configs.inactivePack = Pack("inactive", {Level("shared"), fourLeaf});
    LevelEvoPack evo;
    evo.id = "evolution";
    evo.levelConfigs.push_back(LevelEvoConfig{"evo-bird", "Hen", {Level("evo-bird-1"), evoSecond}});
    evo.levelConfigs.push_back(LevelEvoConfig{"evo-car", "Car", {Level("evo-car-1")}});
    configs.levelEvoPacks.push_back(std::move(evo));
    configs.InitCaching();
  }

  LevelConfigPtr first = Level("cat");
  LevelConfigPtr shared = Level("shared");
  LevelConfigPtr fourLeaf = Level("four-leaf");
  LevelConfigPtr evoSecond = Level("evo-bird-2");
  GameLevelConfigs configs;
};

TEST_F(GameLevelConfigsTest, GetLevelConfigPrefersOrdinaryPacksInOrder) {
  EXPECT_EQ(configs.GetLevelConfig("shared"), shared);  // not the food pack's or the inactive one
  // GetLevelConfig does reach the inactive pack, unlike GetLevelPackId, so a level can be found
  // and still have an empty pack id.
  EXPECT_EQ(configs.GetLevelConfig("four-leaf"), fourLeaf);
  EXPECT_EQ(configs.GetLevelConfig("evo-bird-2"), evoSecond);
  EXPECT_EQ(configs.GetLevelConfig("Cat"), nullptr);  // ids are case-sensitive
  EXPECT_EQ(configs.GetLevelConfig("unknown"), nullptr);
}

TEST_F(GameLevelConfigsTest, PackIdsOfLevels) {
  EXPECT_EQ(configs.GetLevelPackId("shared"), "animals");
  EXPECT_EQ(configs.GetLevelPackId("apple"), "food");
  EXPECT_EQ(configs.GetLevelPackId("evo-bird-2"), "evolution");
  EXPECT_EQ(configs.GetLevelPackId("four-leaf"), "");  // the inactive pack is not searched
  EXPECT_EQ(configs.GetLevelPackId("unknown"), "");
}

TEST_F(GameLevelConfigsTest, ChainsOfLevels) {
  // The id of a level inside the chain is passed, not the chain's own id; an ordinary level such
  // as "cat" belongs to no chain and gives null.
  const LevelEvoConfig* chain = configs.GetLevelEvoConfig("evo-bird-2");
  ASSERT_NE(chain, nullptr);
  EXPECT_EQ(chain->id, "evo-bird");
  EXPECT_EQ(configs.GetLevelEvoConfig("cat"), nullptr);
}

TEST_F(GameLevelConfigsTest, CachedPackListsCoverOrdinaryAndEvolutionPacksOnly) {
  const auto* animals = configs.GetLevelConfigs("animals");
  ASSERT_NE(animals, nullptr);
  EXPECT_EQ(*animals, (std::vector<LevelConfigPtr>{first, shared}));
  const auto* evolution = configs.GetLevelConfigs("evolution");
  ASSERT_NE(evolution, nullptr);
  // Two levels of evo-bird and one of evo-car make 3, so index 2 is the first level of the second
  // chain.
  ASSERT_EQ(evolution->size(), 3u);  // every chain's levels, chain by chain
  EXPECT_EQ((*evolution)[1], evoSecond);
  EXPECT_EQ((*evolution)[2]->id, "evo-car-1");
  EXPECT_EQ(configs.GetLevelConfigs("inactive"), nullptr);
  EXPECT_EQ(configs.GetLevelConfigs("unknown"), nullptr);
}

TEST_F(GameLevelConfigsTest, LaterPackWithTheSameIdReplacesTheCacheEntry) {
  configs.levelPacks.push_back(Pack("animals", {Level("dog")}));
  LevelEvoPack clash;
  clash.id = "food";
  configs.levelEvoPacks.push_back(clash);
  configs.InitCaching();
  // The entry is replaced, not extended: merging would give cat, shared and dog, a size of 3.
  ASSERT_EQ(configs.GetLevelConfigs("animals")->size(), 1u);
  EXPECT_EQ(configs.GetLevelConfigs("animals")->front()->id, "dog");
  // The clashing pack has no levels, so the two levels of the ordinary food pack are gone from the
  // cache, though the pack itself is still in levelPacks.
  EXPECT_TRUE(configs.GetLevelConfigs("food")->empty());  // an evolution pack starts its entry afresh
}

TEST(AssetRefsTest, LooksUpByNameLaterPictureWins) {
  AssetRefs refs;
  auto a = test::TextPicturePtr({"#"}, "a");
  auto b1 = test::TextPicturePtr({"#"}, "b");
  auto b2 = test::TextPicturePtr({"##"}, "b");
  refs.sprites = {a, b1, b2};
  // Both pictures named "b" stay in the list, hence the count of 3 below; only the map entry goes
  // to the later one.
  refs.BuildCache();
  EXPECT_EQ(refs.Get("a"), a);
  EXPECT_EQ(refs.Get("b"), b2);
  EXPECT_EQ(refs.Get("A"), nullptr);
  EXPECT_EQ(refs.Get("missing"), nullptr);

  refs.Add(a);        // already listed
  refs.Add(nullptr);  // absent
  EXPECT_EQ(refs.sprites.size(), 3u);
  auto c = test::TextPicturePtr({"#"}, "c");
  refs.Add(c);
  EXPECT_EQ(refs.sprites.size(), 4u);
  EXPECT_EQ(refs.Get("c"), c);  // the map is rebuilt when the count changed
}

}  // namespace
}  // namespace game
