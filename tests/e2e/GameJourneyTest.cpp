// Whole journeys through the tessel binary: the scripts in this folder played headless on a fresh
// data folder, as a player would play them.
#include <gtest/gtest.h>

#include <filesystem>
#include <nlohmann/json.hpp>
#include <string>

#include "support/TesselBinary.h"

namespace {

namespace fs = std::filesystem;

class GameJourneyTest : public tessel_test::TesselBinaryTest {};

TEST_F(GameJourneyTest, SolvingTheCloverByDragsShowsThePictureNameAndFacts) {
  // The script checks the result view's texts and then presses next.
  ASSERT_EQ(Play("solve_four_leaf.jsonl", "--scene MainGame --level four-leaf"), 0) << output;
  EXPECT_TRUE(Printed("Game completed")) << output;
  EXPECT_TRUE(fs::exists(dir / "result.png"));
  const auto inventory = Record("Game.UserInventoryData");
  ASSERT_TRUE(inventory.is_object());
  EXPECT_EQ(inventory["completedLevelIds"], nlohmann::json::array({"four-leaf"}));
  // The clover belongs to no topic, so next has no next level in it: the level list opens.
  EXPECT_TRUE(Printed("MainMenu")) << output;
}

TEST_F(GameJourneyTest, NextAfterAWinOpensTheNextLevelOfTheTopic) {
  ASSERT_EQ(Play("solve_ladybug_then_next.jsonl", "--scene MainGame --level ladybug"), 0) << output;
  const auto playing = output.find("Playing goldfish");
  ASSERT_NE(playing, std::string::npos) << output;
  EXPECT_LT(output.find("Playing ladybug"), playing);
}

// A tap 0.3 s into the win sequence shows its end at once; Next works 20 frames after the tap,
// where the untouched sequence needs about 4.5 s.
TEST_F(GameJourneyTest, ATapSkipsTheWinSequenceAndNextWorksAtOnce) {
  ASSERT_EQ(Play("win_tap_skips.jsonl", "--scene MainGame --level ladybug --screen 540x960"), 0) << output;
  EXPECT_TRUE(Printed("Result sequence skipped")) << output;
  const auto playing = output.find("Playing goldfish");
  ASSERT_NE(playing, std::string::npos) << output;
  EXPECT_TRUE(fs::exists(dir / "skipped.png"));
}

TEST_F(GameJourneyTest, LosingAllHeartsThenReplayStartsAFreshGame) {
  ASSERT_EQ(Play("lose_and_replay.jsonl", "--scene MainGame --level four-leaf"), 0) << output;
  EXPECT_TRUE(Printed("Game over!")) << output;
  const auto game = Record("Game.UserGameData");
  ASSERT_TRUE(game.is_object());
  EXPECT_EQ(game["heart"], 5);
  for (const auto& row : game["cellStates"])
    for (const auto& cell : row) EXPECT_EQ(cell, 0);
}

// From a first start: consent, the menu, a level; five mistakes, a rewarded video, five hearts.
TEST_F(GameJourneyTest, LosingThenWatchingAVideoContinuesWithTheRewardHearts) {
  ASSERT_EQ(Play("lose_watch_continue.jsonl"), 0) << output;
  EXPECT_TRUE(Printed("Game over!")) << output;
  EXPECT_TRUE(Printed("watched to the end")) << output;
  const auto game = Record("Game.UserGameData");
  ASSERT_TRUE(game.is_object());
  EXPECT_EQ(game["heart"], 5);
  EXPECT_EQ(game["levelId"], "duck");
}

// Hints spent to none; a skipped video pays nothing, a watched one pays the reward.
TEST_F(GameJourneyTest, AVideoSkippedEarlyPaysNothingAndAWatchedOnePaysHints) {
  ASSERT_EQ(Play("hints_skip_then_watch.jsonl"), 0) << output;
  EXPECT_TRUE(Printed("skipped by the player")) << output;
  const auto inventory = Record("Game.UserInventoryData");
  ASSERT_TRUE(inventory.is_object());
  EXPECT_EQ(inventory["hint"], 5);
}

// Fill, undo and redo by the buttons; fill again, then Ctrl+Z, Ctrl+Shift+Z and Ctrl+Z.
TEST_F(GameJourneyTest, UndoAndRedoByTheButtonsAndTheKeyboard) {
  ASSERT_EQ(Play("undo_redo.jsonl", "--scene MainGame --level four-leaf"), 0) << output;
  const auto game = Record("Game.UserGameData");
  ASSERT_TRUE(game.is_object());
  const auto& top = game["cellStates"][0];
  EXPECT_EQ(top[1], 1);  // the first fill, undone and redone
  EXPECT_EQ(top[2], 1);
  EXPECT_EQ(top[7], 0);  // the second, undone by the last Ctrl+Z
  EXPECT_EQ(top[8], 0);
  EXPECT_EQ(game["undoSteps"].size(), 1u);
  EXPECT_EQ(game["redoSteps"].size(), 1u);
  EXPECT_EQ(game["heart"], 5);
}

// Nothing is lost without asking. A row filled and a wrong cell, the list, the same level again: the
// row, the lost heart and the history are all still there (a new game would have 10 hearts).
TEST_F(GameJourneyTest, ReopeningTheLevelInProgressResumesIt) {
  ASSERT_EQ(Play("resume_same_level.jsonl", "--scene MainMenu"), 0) << output;
  EXPECT_TRUE(Printed("[MainMenu] Load level ladybug (resuming)")) << output;
  const auto game = Record("Game.UserGameData");
  ASSERT_TRUE(game.is_object());
  EXPECT_EQ(game["levelId"], "ladybug");
  EXPECT_EQ(game["cellStates"][1], nlohmann::json::array({1, 1, 1, 1, 1})) << game.dump();
  EXPECT_EQ(game["cellStates"][0][0], 3);  // wrong
  EXPECT_EQ(game["heart"], 9);
  EXPECT_EQ(game["undoSteps"].size(), 1u);  // the row; a wrong fill is no step to undo
}

// Another level asks first: No stays in the menu with the game kept, Yes starts the other level.
TEST_F(GameJourneyTest, OpeningAnotherLevelOverAGameInProgressAsksFirst) {
  ASSERT_EQ(Play("another_level_asks.jsonl", "--scene MainMenu"), 0) << output;
  const auto load = output.find("[MainMenu] Load level goldfish");
  ASSERT_NE(load, std::string::npos) << output;
  EXPECT_EQ(output.find("[MainMenu] Load level goldfish", load + 1), std::string::npos) << "No loaded nothing";
  EXPECT_TRUE(Printed("[GameController] Playing goldfish")) << output;
  const auto game = Record("Game.UserGameData");
  ASSERT_TRUE(game.is_object());
  EXPECT_EQ(game["levelId"], "goldfish");
  for (const auto& row : game["cellStates"])
    for (const auto& cell : row) EXPECT_EQ(cell, 0);
}

// Replay in the pause popup asks: No keeps the board and play goes on; Yes clears it.
TEST_F(GameJourneyTest, ReplayAsksFirstAndNoKeepsTheBoard) {
  ASSERT_EQ(Play("pause_replay_no.jsonl", "--scene MainGame --level ladybug"), 0) << output;
  const auto game = Record("Game.UserGameData");
  ASSERT_TRUE(game.is_object());
  EXPECT_EQ(game["cellStates"][0], nlohmann::json::array({4, 1, 1, 1, 4})) << game.dump();  // ends auto-marked
  EXPECT_EQ(game["cellStates"][1], nlohmann::json::array({1, 1, 1, 1, 1}));
}

TEST_F(GameJourneyTest, ReplayAnsweredYesClearsTheBoard) {
  ASSERT_EQ(Play("pause_replay_yes.jsonl", "--scene MainGame --level ladybug"), 0) << output;
  const auto game = Record("Game.UserGameData");
  ASSERT_TRUE(game.is_object());
  EXPECT_EQ(game["levelId"], "ladybug");
  for (const auto& row : game["cellStates"])
    for (const auto& cell : row) EXPECT_EQ(cell, 0);
  EXPECT_FALSE(game.contains("undoSteps"));
}

TEST_F(GameJourneyTest, AnUnknownLevelSaysHowToListLevels) {
  EXPECT_EQ(Play("lose_and_replay.jsonl", "--scene MainGame --level no-such-level"), 1);
  EXPECT_TRUE(Printed("tessel-levels list")) << output;
}

}  // namespace
