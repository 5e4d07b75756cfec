/*
 * Checks how the job that turns level tables into level configs spreads its work over frames. The
 * job fills the catalogue object it was given, so the tests look into that object between steps of
 * a started headless application. They cover the paced run, the authoring run that finishes inside
 * Start, and an empty catalogue.
 */
#include "puzzle/ParseLevelDataJob.h"

#include <gtest/gtest.h>

#include <memory>

#include "base/Log.h"
#include "core/Runner.h"
#include "engine/Application.h"
#include "puzzle/TextPicture.h"

namespace game {
namespace {

GameLevelConfigs Catalogue() {
  GameLevelConfigs configs;
  // The one picture is a single pixel, which is why a level drawn with "dot" has size 1.
  configs.assetRefs.sprites = {test::TextPicturePtr({"#"}, "dot")};
  for (const char* id : {"first", "second"}) {
    LevelPack pack;
    pack.id = id;
    pack.levelCSV = std::string("id,sprName\n") + id + "-level,dot\n";
    configs.levelPacks.push_back(pack);
  }
  LevelEvoPack evo;
  evo.id = "evolution";
  // Both rows share an evoId, so lookups use numbered ids such as "evo-a-2"; the second row names
  // a sprite that the catalogue doesn't hold.
  evo.levelCSV = "evoId,sprName,name\nevo-a,dot,A\nevo-a,missing,B\n";
  configs.levelEvoPacks.push_back(evo);
  configs.inactivePack.levelCSV = "id,sprName\nfour-leaf,dot\n";
  return configs;
}

class ParseLevelDataJobTest : public ::testing::Test {
 protected:
  void SetUp() override {
    base::Log::SetStderr(false);
    app = std::make_unique<engine::HeadlessApp>(360, 640);
    app->Start();
    core::Runner::InitRunner();
  }
  void TearDown() override { app.reset(); }
  std::unique_ptr<engine::HeadlessApp> app;
};

// Start reads the first pack at once. The three steps then take the second pack, the evolution
// pack and last the cache that lookups by id depend on.
TEST_F(ParseLevelDataJobTest, OnDevicesReadsOnePackPerFrame) {
  auto configs = Catalogue();
  ParseLevelDataJob job(configs);
  job.Start();
  EXPECT_EQ(job.State(), core::JobState::Running);
  EXPECT_EQ(configs.levelPacks[0].levelConfigs.size(), 1u);
  EXPECT_TRUE(configs.levelPacks[1].levelConfigs.empty());
  app->Step();
  EXPECT_EQ(configs.levelPacks[1].levelConfigs.size(), 1u);
  EXPECT_TRUE(configs.levelEvoPacks[0].levelConfigs.empty());
  app->Step();
  EXPECT_EQ(configs.levelEvoPacks[0].levelConfigs.size(), 1u);
  EXPECT_EQ(configs.GetLevelConfigs("first"), nullptr);  // the cache comes last
  EXPECT_EQ(job.State(), core::JobState::Running);
  app->Step();
  EXPECT_EQ(job.State(), core::JobState::Complete);
  EXPECT_EQ(configs.GetLevelConfig("four-leaf")->Size(), 1);
  ASSERT_NE(configs.GetLevelConfigs("evolution"), nullptr);
  EXPECT_EQ(configs.GetLevelConfigs("evolution")->size(), 2u);
  // A row whose picture is missing still counts as a level, so the pack keeps its size of 2 and
  // users of the config must expect a null sprite.
  EXPECT_EQ(configs.GetLevelConfig("evo-a-2")->spr, nullptr);
  EXPECT_EQ(configs.GetLevelPackId("second-level"), "second");
}

TEST_F(ParseLevelDataJobTest, InTheAuthoringEnvironmentLoadsEverythingInsideStart) {
  auto configs = Catalogue();
  ParseLevelDataJob job(configs, LevelDataOptions{.authoring = true});
  job.Start();
  EXPECT_EQ(job.State(), core::JobState::Complete);
  EXPECT_FLOAT_EQ(job.Progress(), 1.f);
  EXPECT_NE(configs.GetLevelConfig("second-level"), nullptr);
  EXPECT_NE(configs.GetLevelConfigs("evolution"), nullptr);
  EXPECT_EQ(job.Name(), "ParseLevelDataJob");
}

TEST_F(ParseLevelDataJobTest, EmptyCatalogueCompletesWithAnEmptyCache) {
  GameLevelConfigs configs;
  ParseLevelDataJob job(configs);
  job.Start();
  EXPECT_EQ(job.State(), core::JobState::Complete);  // no pack, no frame to wait for
  EXPECT_EQ(configs.GetLevelConfig("four-leaf"), nullptr);
}

}  // namespace
}  // namespace game
