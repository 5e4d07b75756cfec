/*
 * Builds a small catalogue of CSV tables and checks both ways it is used. Loading turns rows into
 * levels, joins them to pictures by name and groups evolution rows into chains. Validation reads
 * the same tables and gathers missing pictures and facts into a report, which is then logged. Both
 * start from a fresh catalogue, so the tests share no state apart from the log's stderr switch.
 */
#include "puzzle/LevelTables.h"

#include <gtest/gtest.h>

#include "base/Log.h"
#include "puzzle/TextPicture.h"

namespace game {
namespace {

// The gaps are deliberate: "nope" and "ghost" name no picture, "two" has an empty fact title, and
// "three" ends before its last column. The evo-e rows are split by evo-f, so grouping has to go by
// id and not by neighbouring rows.
GameLevelConfigs Catalogue() {
  GameLevelConfigs configs;
  configs.assetRefs.sprites = {test::TextPicturePtr({"#"}, "dot"), test::TextPicturePtr({"##"}, "bar")};
  LevelPack pack;
  pack.id = "basics";
  pack.levelCSV =
      "id,sprName,name,factTitle,factDesc\n"
      "one,dot,One,Title,Text\n"
      "two,nope,Two,,Text\n"
      "three,bar,Three,Title\n";
  configs.levelPacks.push_back(pack);
  configs.inactivePack.id = "inactive";
  configs.inactivePack.levelCSV = "id,sprName\nfour-leaf,dot\n";
  LevelEvoPack evo;
  evo.id = "evolution";
  evo.levelCSV =
      "evoId,sprName,name,factTitle,factDesc\n"
      "evo-e,dot,Egg,,\n"
      "evo-f,bar,Frog,T,D\n"
      "evo-e,ghost,Hen,T,D\n";
  configs.levelEvoPacks.push_back(evo);
  return configs;
}

TEST(LevelTablesTest, ChainsAreNamedByPositionAndTakeTheirLastRowName) {
  auto configs = Catalogue();
  LevelTables::LoadAll(configs);
  const auto& chains = configs.levelEvoPacks[0].levelConfigs;
  // Three rows make two chains, in order of first appearance.
  ASSERT_EQ(chains.size(), 2u);
  EXPECT_EQ(chains[0].id, "evo-e");
  EXPECT_EQ(chains[0].name, "Hen");
  ASSERT_EQ(chains[0].levelConfigs.size(), 2u);
  EXPECT_EQ(chains[0].levelConfigs[0]->id, "evo-e-1");
  EXPECT_EQ(chains[0].levelConfigs[1]->id, "evo-e-2");
  EXPECT_EQ(chains[0].levelConfigs[1]->spr, nullptr);  // unknown picture
  EXPECT_EQ(chains[1].id, "evo-f");
  EXPECT_EQ(chains[1].levelConfigs[0]->id, "evo-f-1");
  EXPECT_EQ(chains[1].levelConfigs[0]->spr, configs.assetRefs.Get("bar"));
  // The cache was built, covering every chain of the pack.
  ASSERT_NE(configs.GetLevelConfigs("evolution"), nullptr);
  // Two levels of evo-e and one of evo-f.
  EXPECT_EQ(configs.GetLevelConfigs("evolution")->size(), 3u);
}

TEST(LevelTablesTest, OrdinaryRowsBecomeLevelsWithPicturesByName) {
  auto configs = Catalogue();
  LevelTables::LoadAll(configs);
  const auto& levels = configs.levelPacks[0].levelConfigs;
  ASSERT_EQ(levels.size(), 3u);
  EXPECT_EQ(levels[0]->id, "one");
  EXPECT_EQ(levels[0]->spr, configs.assetRefs.Get("dot"));
  EXPECT_EQ(levels[1]->spr, nullptr);
  EXPECT_EQ(levels[1]->factTitle, "");
  // A column the row does not reach gives no value, unlike the empty text of a column left blank.
  EXPECT_EQ(levels[2]->factDesc, std::nullopt);  // short row
  // Levels of the inactive pack can be found by id too.
  EXPECT_EQ(configs.GetLevelConfig("four-leaf")->Size(), 1);
  // Loading again rebuilds the same content.
  LevelTables::LoadAll(configs);
  // Still 3 and 2: a second load replaces the lists instead of adding to them.
  EXPECT_EQ(configs.levelPacks[0].levelConfigs.size(), 3u);
  EXPECT_EQ(configs.levelEvoPacks[0].levelConfigs.size(), 2u);
}

TEST(LevelTablesTest, ValidatorReportsMissingPicturesAndFactsInItsOwnWords) {
  // Keeps the expected warnings out of the test output; the capture below still receives them.
  base::Log::SetStderr(false);
  auto configs = Catalogue();
  base::LogCapture log;
  // Runs without LoadAll, so the report comes from the tables themselves.
  const auto report = LevelTables::Validate(configs);
  LevelTables::LogReport(report);
  EXPECT_EQ(report.levels, 6);  // three ordinary rows and three evolution rows; not the inactive pack
  const auto entries = log.Entries();
  // One entry for pictures, one for facts and one for the count.
  ASSERT_EQ(entries.size(), 3u);
  EXPECT_EQ(entries[0].level, base::LogLevel::Warning);
  EXPECT_EQ(entries[0].message,
            "[Validator] Missing Sprites:\nMissing sprite in Refs: nope\nMissing sprite in Refs: ghost\n");
  // Evolution rows are not checked for facts.
  EXPECT_EQ(entries[1].message,
            "[Validator] Missing Facts:\ntwo - Missing fact title\nthree - Missing fact description\n");
  EXPECT_EQ(entries[2].message, "Level validator completed - 6 levels");
  EXPECT_EQ(entries[2].level, base::LogLevel::Warning);
  base::Log::SetStderr(true);
}

TEST(LevelTablesTest, CleanTablesLogOnlyTheCount) {
  base::Log::SetStderr(false);
  GameLevelConfigs configs;
  configs.assetRefs.sprites = {test::TextPicturePtr({"#"}, "dot")};
  LevelPack pack;
  pack.levelCSV = "id,sprName,factTitle,factDesc\na,dot,T,D\n";
  configs.levelPacks.push_back(pack);
  base::LogCapture log;
  // With nothing missing, the two lists of problems are left out altogether.
  LevelTables::LogReport(LevelTables::Validate(configs));
  ASSERT_EQ(log.Entries().size(), 1u);
  EXPECT_EQ(log.Entries()[0].message, "Level validator completed - 1 levels");
  base::Log::SetStderr(true);
}

}  // namespace
}  // namespace game
