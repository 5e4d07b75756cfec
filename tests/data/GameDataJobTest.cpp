/*
 * Runs GameDataJob on a hand-written inventory file and follows the DataSystem it creates through
 * both endings: destroyed together with the job, or handed over by TakeSystem and still registered
 * in the locator.
 */
#include "data/GameDataJob.h"

#include <gtest/gtest.h>

#include "base/Locator.h"
#include "data/DataTestUtil.h"
#include "records/UserInventoryData.h"
#include "platform/Files.h"

namespace game {
namespace {

TEST(GameDataJobTest, LoadsTheRecordsAndRegistersTheSystem) {
  base::Log::SetStderr(false);
  testing::TempRoot root;
  platform::Files::CreateFolders(root.Shared());
  // The constructor's hint is 5, so the 11 expected below can only come from this file.
  platform::Files::WriteText(root.Shared() / "Game.UserInventoryData",
                             R"({"$type":"Game.UserInventoryData, Tessel","hint":11})");
  {
    GameDataJob job(root.Path());
    EXPECT_EQ(job.Name(), "GameDataJob");
    job.Start();
    EXPECT_TRUE(job.IsComplete());
    DataSystem* system = base::Locator<DataSystem>::Instance();
    ASSERT_NE(system, nullptr);
    EXPECT_EQ(system, job.System());
    EXPECT_EQ(system->Get<UserInventoryData>().hint, 11);
  }
  EXPECT_EQ(base::Locator<DataSystem>::Instance(), nullptr);  // the job took its system with it

  GameDataJob job(root.Path());
  job.Start();
  std::unique_ptr<DataSystem> kept = job.TakeSystem();
  EXPECT_EQ(base::Locator<DataSystem>::Instance(), kept.get());
  // Unregisters the system before kept destroys it, so the locator is not left pointing at it.
  base::Locator<DataSystem>::Reset();
}

}  // namespace
}  // namespace game
