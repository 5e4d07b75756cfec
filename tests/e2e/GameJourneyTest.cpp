// Whole journeys through the tessel binary: the scripts in this folder played headless on a fresh
// data folder, as a player would play them.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>

namespace {

namespace fs = std::filesystem;

class GameJourneyTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir = fs::temp_directory_path() / ("tessel_e2e_" + std::to_string(::getpid()) + "_" +
                                       ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(dir);
    fs::create_directories(dir);
    exe = fs::path(TESSEL_BINARY_DIR) / "tessel";
    ASSERT_TRUE(fs::exists(exe)) << "build the tessel target first: " << exe;
  }
  void TearDown() override {
    if (!HasFailure()) fs::remove_all(dir);
  }

  // Plays tests/e2e/<script> with the given options; output holds what tessel printed.
  int Play(const std::string& script, const std::string& options) {
    const fs::path file = fs::path(TESSEL_SOURCE_DIR) / "tests/e2e" / script;
    const fs::path log = dir / "out.txt";
    const std::string cmd = "cd '" + dir.string() + "' && '" + exe.string() + "' --headless --data-dir '" +
                            (dir / "data").string() + "' --script '" + file.string() + "' " + options + " > '" +
                            log.string() + "' 2>&1";
    const int status = std::system(cmd.c_str());
    std::ifstream in(log);
    std::stringstream ss;
    ss << in.rdbuf();
    output = ss.str();
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }
  bool Printed(const std::string& text) const { return output.find(text) != std::string::npos; }
  nlohmann::json Record(const std::string& name) const {
    std::ifstream in(dir / "data/SharedData" / name);
    return nlohmann::json::parse(in, nullptr, false);
  }

  fs::path dir, exe;
  std::string output;
};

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

TEST_F(GameJourneyTest, LosingAllHeartsThenReplayStartsAFreshGame) {
  ASSERT_EQ(Play("lose_and_replay.jsonl", "--scene MainGame --level four-leaf"), 0) << output;
  EXPECT_TRUE(Printed("Game over!")) << output;
  const auto game = Record("Game.UserGameData");
  ASSERT_TRUE(game.is_object());
  EXPECT_EQ(game["heart"], 5);
  for (const auto& row : game["cellStates"])
    for (const auto& cell : row) EXPECT_EQ(cell, 0);
}

TEST_F(GameJourneyTest, AnUnknownLevelSaysHowToListLevels) {
  EXPECT_EQ(Play("lose_and_replay.jsonl", "--scene MainGame --level no-such-level"), 1);
  EXPECT_TRUE(Printed("tessel-levels list")) << output;
}

}  // namespace
