#pragma once
// Runs the tessel binary the way a player or CI does: headless, on a fresh data folder in a
// temporary working folder, with a JSON Lines script; what it printed is kept for the checks.
//
//   class MyJourney : public tessel_test::TesselBinaryTest {};
//   TEST_F(MyJourney, X) { ASSERT_EQ(Play("solve_four_leaf.jsonl", "--scene MainGame"), 0) << output; }
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>

namespace tessel_test {

class TesselBinaryTest : public ::testing::Test {
 protected:
  using path = std::filesystem::path;

  void SetUp() override {
    dir = std::filesystem::temp_directory_path() / ("tessel_run_" + std::to_string(::getpid()) + "_" +
                                                    ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    exe = path(TESSEL_BINARY_DIR) / "tessel";
    ASSERT_TRUE(std::filesystem::exists(exe)) << "build the tessel target first: " << exe;
  }
  // A failing test leaves its folder (screenshots, records, log) to look at.
  void TearDown() override {
    if (!HasFailure()) std::filesystem::remove_all(dir);
  }

  // Runs a shell command in the working folder; returns its exit code, output holds what it printed.
  int Run(const std::string& command) {
    const path log = dir / "out.txt";
    const int status =
        std::system(("cd '" + dir.string() + "' && " + command + " > '" + log.string() + "' 2>&1").c_str());
    std::stringstream ss;
    ss << std::ifstream(log).rdbuf();
    output = ss.str();
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }
  // Plays a script file headless on the data folder dir/data. Scripts find things by node name, so
  // they run on a 540 x 960 phone unless told otherwise: a quarter of the pixels to draw.
  int PlayFile(const path& script, const std::string& options = "", const path& binary = {}) {
    const std::string screen = options.find("--screen") == std::string::npos ? " --screen 540x960" : "";
    return Run("'" + (binary.empty() ? exe : binary).string() + "' --headless --data-dir '" + (dir / "data").string() +
               "' --script '" + script.string() + "'" + screen + " " + options);
  }
  // Plays tests/e2e/<name>.
  int Play(const std::string& name, const std::string& options = "", const path& binary = {}) {
    return PlayFile(path(TESSEL_SOURCE_DIR) / "tests/e2e" / name, options, binary);
  }
  // Plays a script given as text.
  int PlayText(const std::string& script, const std::string& options = "") {
    const path file = dir / "s.jsonl";
    std::ofstream(file) << script;
    return PlayFile(file, options);
  }

  bool Printed(const std::string& text) const { return output.find(text) != std::string::npos; }
  static nlohmann::json Json(const path& file) {
    std::ifstream in(file);
    return nlohmann::json::parse(in, nullptr, false);
  }
  // A record file the run left, e.g. "Game.UserInventoryData".
  nlohmann::json Record(const std::string& name) const { return Json(dir / "data/SharedData" / name); }

  path dir, exe;
  std::string output;
};

}  // namespace tessel_test
