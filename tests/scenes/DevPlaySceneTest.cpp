/*
 * Plays the level "heart" on the development board by sending drags and taps to screen positions,
 * then checks the saved records and the text shown. SetUp registers the data system and the level
 * catalogue, and picks the level, before it loads the scene. Tests translate cells to pixels with
 * Cell, and call Settle to let the game run on for 1.5 seconds before they look at results.
 */
#include "scenes/DevPlayScene.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "BuildInfo.h"
#include "board/VisualHelper.h"
#include "base/Locator.h"
#include "base/Log.h"
#include "core/MemCache.h"
#include "data/DataSystem.h"
#include "data/UserInventoryData.h"
#include "engine/Application.h"
#include "engine/Node.h"
#include "engine/Scene.h"
#include "engine/ui/Text.h"
#include "popups/PopupSystem.h"
#include "puzzle/CatalogueLoader.h"
#include "puzzle/GameLevelConfigs.h"
#include "puzzle/LevelRuntimeData.h"
#include "puzzle/LevelTables.h"
#include "puzzle/UserGameData.h"

namespace game {
namespace {

// The development board plays a real level through touches: the rules, the board view, the records
// and the popups together.
class DevPlaySceneTest : public ::testing::Test {
 protected:
  void SetUp() override {
    base::Log::SetStderr(false);
    root = std::filesystem::temp_directory_path() / ("tessel_devplay_" + std::to_string(::getpid()));
    std::filesystem::remove_all(root);
    data = std::make_unique<DataSystem>(root);
    data->Load();
    base::Locator<DataSystem>::Set(data.get());
    levels = CatalogueLoader::Load(tessel::build::kAssetsDir);
    // Loading gives an optional; without a catalogue the dereferences below would be undefined, so
    // the set-up stops here.
    ASSERT_TRUE(levels);
    LevelTables::LoadAll(*levels);
    // The locator gets a pointer to the value inside the optional, so levels must not be reset or
    // reassigned while the scene uses it.
    base::Locator<GameLevelConfigs>::Set(&*levels);
    // Set before the scene is loaded, so that the choice is in place when the scene starts.
    core::MemCache::Set(core::MemCache::kSelectLevelId, std::string("heart"));
    app.Start();
    RegisterDevPlayScene();
    ASSERT_TRUE(engine::SceneManager::LoadImmediate(kDevPlaySceneName));
    app.Step();
    // A separate model of the same level, from which the tests take the size, the runs and the
    // coloured cells.
    level = std::make_unique<LevelRuntimeData>(levels->GetLevelConfig("heart"));
  }
  void TearDown() override {
    base::Locator<DataSystem>::Reset();
    base::Locator<GameLevelConfigs>::Reset();
    core::MemCache::Get<std::string>(core::MemCache::kSelectLevelId, true);
    std::filesystem::remove_all(root);
  }

  // Centre of a cell in screen pixels (the screen is 1080 × 1920, one pixel per layout unit).
  engine::Vec2 Cell(int x, int y) const {
    const auto* v = base::Locator<VisualHelper>::Instance();
    const float cell = v->BoardSize.x / static_cast<float>(level->size.x);
    // Rows count downwards while screen y grows upwards, so y is subtracted. With cells 200 wide,
    // cell (2, 0) has its centre 500 to the right of the board's start and 100 below it.
    return {v->BoardStartPos.x + cell * (x + 0.5f), 1920 + v->BoardStartPos.y - cell * (y + 0.5f)};
  }
  void FillRow(int y, int from, int to) { app.Drag(Cell(from, y), Cell(to, y), 8); }
  std::string Status() {
    return engine::SceneManager::FindNode("txt_status")->GetComponent<engine::ui::Text>()->GetText();
  }
  void Settle() { app.StepSeconds(1.5); }

  engine::HeadlessApp app{1080, 1920};
  std::filesystem::path root;
  std::unique_ptr<DataSystem> data;
  std::optional<GameLevelConfigs> levels;
  std::unique_ptr<LevelRuntimeData> level;
};

TEST_F(DevPlaySceneTest, DragsFillARowAndAWrongTapCostsAHeart) {
  // Read before the first touch, so the test checks a loss of one heart whatever the starting
  // number is.
  const int hearts = data->Get<UserGameData>().heart;
  // Row 1 of the heart is one run of five.
  FillRow(1, 0, 4);
  Settle();
  for (int x = 0; x < 5; ++x) EXPECT_EQ(data->Get<UserGameData>().cellStates[1][x], CellState::Filled) << x;
  // Row 0 is "1 1": its first cell is empty in the picture.
  ASSERT_FALSE(level->IsColor(0, 0));
  app.Tap(Cell(0, 0));
  Settle();
  EXPECT_EQ(data->Get<UserGameData>().cellStates[0][0], CellState::Wrong);
  EXPECT_EQ(data->Get<UserGameData>().heart, hearts - 1);
  EXPECT_EQ(Status(), "Hearts: " + std::to_string(hearts - 1));
}

TEST_F(DevPlaySceneTest, SolvingEveryRowWinsRecordsTheLevelAndSaysSo) {
  for (int y = 0; y < level->size.y; ++y) {
    for (const auto& run : level->horizontalHintData[y]) {
      // The end cell is inclusive, hence the - 1: a run that starts at 1 with length 3 is dragged
      // from cell 1 to cell 3, and a run of length 1 starts and ends in the same cell.
      FillRow(y, run.startIndex, run.startIndex + run.length - 1);
      app.Step(2);
    }
  }
  Settle();
  EXPECT_TRUE(data->Get<UserInventoryData>().IsLevelCompleted("heart"));
  // Winning also has to end the game in progress; otherwise the finished level would still count
  // as a saved game.
  EXPECT_FALSE(data->Get<UserGameData>().HasSavedGame());
  auto* popups = base::Locator<PopupSystem>::Instance();
  ASSERT_NE(popups, nullptr);
  ASSERT_NE(popups->Top(), nullptr);
  EXPECT_EQ(popups->Top()->Node()->Find("panel/txt_message")->GetComponent<engine::ui::Text>()->GetText(),
            "Solved: Heart");
}

}  // namespace
}  // namespace game
