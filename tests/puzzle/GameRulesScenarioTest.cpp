// Whole games played by calls alone, with the app "restarted" in between (a fresh data system over the
// same folder), checked against the record files on disk.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <fstream>

#include <nlohmann/json.hpp>

#include "data/RecordWriter.h"
#include "puzzle/GameRules.h"
#include "puzzle/rules_fixtures/RulesHarness.h"

namespace {

using fixtures::RulesTest;
using game::Vector2Int;
using ::testing::ElementsAre;

class ScenarioTest : public RulesTest {
 protected:
  nlohmann::json RecordFile(const std::string& name) {
    game::RecordWriter::Instance().Flush();  // saves are written on the writer thread
    std::ifstream in(root / "SharedData" / name);
    EXPECT_TRUE(in) << name;
    return nlohmann::json::parse(in);
  }

  static int CountState(const nlohmann::json& grid, game::CellState state) {
    int n = 0;
    for (const auto& row : grid)
      for (const auto& v : row) n += v.get<int>() == static_cast<int>(state);
    return n;
  }
};

TEST_F(ScenarioTest, AWholeLevelPlayedToAWin) {
  const auto level = fixtures::LoadLevel("sailboat");
  controller->NewGame(level);
  EXPECT_EQ(RecordFile("Game.UserGameData")["levelId"], "sailboat");
  EXPECT_EQ(RecordFile("Game.UserGameData")["heart"], 10);

  controller->HandleMark({0, 0}, {1, 0});
  controller->HandleFill({0, 3}, {4, 3});
  controller->HandleFill({3, 0}, {4, 0});  // (3,0) is empty in the picture
  EXPECT_EQ(RecordFile("Game.UserGameData")["heart"], 9);

  // The app restarts into the saved game.
  auto disk = Reload();
  auto restartView = std::make_unique<fixtures::RecordingView>(events);
  game::SequenceRandomSource picks({0});
  game::GameRules resumed(*disk, restartView.get(), &picks);
  ASSERT_TRUE(resumed.ResumeGame(level));
  EXPECT_EQ(resumed.UserGameData().heart, 9);
  EXPECT_THAT(fixtures::GridText(resumed.UserGameData()), ElementsAre("xx.!a", "....a", "....a", "#####", "....a"));

  // Finishing row 3 finished column 4 too, so its open cells were marked.
  resumed.OnHint();  // (2,0) and (1,1): the first candidate left each time
  EXPECT_THAT(fixtures::GridText(resumed.UserGameData()), ElementsAre("aa#!a", ".#..a", "....a", "#####", "....a"));

  // Fill every run of every row clue, as a player reading the clues would.
  const auto& model = resumed.LevelRuntimeData();
  for (int y = 0; y < model.size.y; ++y) {
    for (const auto& run : model.horizontalHintData[y]) {
      resumed.HandleFill({run.startIndex, y}, {run.startIndex + run.length - 1, y});
    }
  }

  EXPECT_TRUE(resumed.IsWon());
  EXPECT_EQ(Count("Win 5 sailboat"), 1);
  EXPECT_EQ(Count("FillIncorrect"), 1);

  auto after = Reload();
  EXPECT_THAT(after->Get<game::UserInventoryData>().completedLevelIds, ElementsAre("sailboat"));
  EXPECT_EQ(after->Get<game::UserInventoryData>().hint, 4);
  EXPECT_EQ(after->Get<game::UserRateData>().winGame, 1);
  EXPECT_FALSE(after->Get<game::UserGameData>().HasSavedGame());
  EXPECT_EQ(RecordFile("Game.UserGameData")["levelId"], "");
  EXPECT_EQ(RecordFile("Game.UserRateData")["winGame"], 1);
}

TEST_F(ScenarioTest, AWholeLevelPlayedToALossAndContinued) {
  const auto level = fixtures::LoadLevel("sailboat");
  settings().autoFillX = false;  // keep every empty cell open to be tried
  controller->NewGame(level);

  std::vector<Vector2Int> empties;
  const auto& model = controller->LevelRuntimeData();
  for (int y = 0; y < model.size.y; ++y)
    for (int x = 0; x < model.size.x; ++x)
      if (!model.IsColor(x, y)) empties.push_back({x, y});
  ASSERT_GE(empties.size(), 10u);

  for (int i = 0; i < 10; ++i) controller->HandleFill(empties[i], empties[i]);

  EXPECT_TRUE(controller->IsLost());
  EXPECT_EQ(Count("FillIncorrect"), 9);
  EXPECT_EQ(Count("lost"), 1);
  EXPECT_EQ(Count("Lose 5 sailboat"), 1);
  auto file = RecordFile("Game.UserGameData");
  EXPECT_EQ(file["levelId"], "sailboat");
  EXPECT_EQ(file["heart"], 0);
  EXPECT_EQ(CountState(file["cellStates"], game::CellState::Wrong), 10);
  EXPECT_FALSE(std::filesystem::exists(root / "SharedData" / "Game.UserRateData")) << "no win recorded";

  // Reopened after the loss: the game comes back with no hearts, and a continue pays out.
  auto disk = Reload();
  game::GameRules resumed(*disk);
  ASSERT_TRUE(resumed.ResumeGame(level));
  EXPECT_EQ(resumed.UserGameData().heart, 0);
  resumed.OnContinue();
  EXPECT_EQ(RecordFile("Game.UserGameData")["heart"], 10);
  EXPECT_EQ(CountState(RecordFile("Game.UserGameData")["cellStates"], game::CellState::Wrong), 10);
}

}  // namespace
