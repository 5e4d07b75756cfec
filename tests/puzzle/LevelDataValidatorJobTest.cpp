/*
 * Runs the validator job over a small catalogue with known faults and inspects its state, its
 * report and the log. With default options the job completes without checking anything; with the
 * authoring option it logs what is missing and a level count. The catalogue is passed in unloaded
 * and must stay that way, which is why the tests look at levelConfigs afterwards.
 */
#include "puzzle/LevelDataValidatorJob.h"

#include <gtest/gtest.h>

#include "base/Log.h"
#include "puzzle/TextPicture.h"

namespace game {
namespace {

GameLevelConfigs Catalogue() {
  GameLevelConfigs configs;
  configs.assetRefs.sprites = {test::TextPicturePtr({"#"}, "dot")};
  LevelPack pack;
  // One fault of each kind: row a has a picture but an empty description, row b has both facts but
  // names a sprite that is not in the refs.
  pack.levelCSV = "id,sprName,factTitle,factDesc\na,dot,T,\nb,gone,T,D\n";
  configs.levelPacks.push_back(pack);
  return configs;
}

class LevelDataValidatorJobTest : public ::testing::Test {
 protected:
  // The stderr switch is static and outlives a test, so TearDown turns it back on, which also
  // happens after a failed assertion. LogCapture still receives entries while it is off.
  void SetUp() override { base::Log::SetStderr(false); }
  void TearDown() override { base::Log::SetStderr(true); }
};

TEST_F(LevelDataValidatorJobTest, DoesNothingOnDevices) {
  auto configs = Catalogue();
  // The capture has to exist before Start, or the entries would be missed.
  base::LogCapture log;
  LevelDataValidatorJob job(configs);
  job.Start();
  EXPECT_EQ(job.State(), core::JobState::Complete);
  EXPECT_TRUE(log.Entries().empty());
  EXPECT_FALSE(job.HasProblems());
  EXPECT_TRUE(configs.levelPacks[0].levelConfigs.empty());  // checking never fills the catalogue
}

TEST_F(LevelDataValidatorJobTest, ReportsInTheAuthoringEnvironment) {
  auto configs = Catalogue();
  base::LogCapture log;
  LevelDataValidatorJob job(configs, LevelDataOptions{.authoring = true});
  job.Start();
  EXPECT_EQ(job.State(), core::JobState::Complete);
  EXPECT_TRUE(job.HasProblems());
  EXPECT_EQ(job.Report().levels, 2);
  EXPECT_TRUE(log.Contains("[Validator] Missing Sprites:\nMissing sprite in Refs: gone\n"));
  EXPECT_TRUE(log.Contains("[Validator] Missing Facts:\na - Missing fact description\n"));
  EXPECT_EQ(log.Count("Level validator completed - 2 levels", base::LogLevel::Warning), 1);
  EXPECT_TRUE(configs.levelPacks[0].levelConfigs.empty());
}

TEST_F(LevelDataValidatorJobTest, CountsTheInactivePackLikeTheCheck) {
  auto configs = Catalogue();
  // Two more rows, each with one fault, bring the count to 2 + 2 = 4. Their findings join the same
  // lists, after those of the ordinary pack.
  configs.inactivePack.levelCSV = "id,sprName,factTitle,factDesc\nc,dot,,D\nd,lost,T,D\n";
  base::LogCapture log;
  LevelDataValidatorJob job(configs, LevelDataOptions{.authoring = true});
  job.Start();
  EXPECT_EQ(job.Report().levels, 4);
  EXPECT_TRUE(log.Contains("Missing sprite in Refs: gone\nMissing sprite in Refs: lost\n"));
  EXPECT_TRUE(log.Contains("c - Missing fact title\n"));
  EXPECT_EQ(log.Count("Level validator completed - 4 levels", base::LogLevel::Warning), 1);
}

}  // namespace
}  // namespace game
