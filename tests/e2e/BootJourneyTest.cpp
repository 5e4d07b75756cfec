// Starting the game as a player does, through the tessel binary: the consent panel on a fresh data
// folder, a later start without it, a start with a game in progress, and the installed game.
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

class BootJourneyTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir = fs::temp_directory_path() / ("tessel_boot_e2e_" + std::to_string(::getpid()) + "_" +
                                       ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(dir);
    fs::create_directories(dir);
    exe = fs::path(TESSEL_BINARY_DIR) / "tessel";
    ASSERT_TRUE(fs::exists(exe)) << "build the tessel target first: " << exe;
  }
  void TearDown() override {
    if (!HasFailure()) fs::remove_all(dir);
  }

  int Run(const std::string& command) {
    const fs::path log = dir / "out.txt";
    const int status = std::system(("cd '" + dir.string() + "' && " + command + " > '" + log.string() + "' 2>&1").c_str());
    std::ifstream in(log);
    std::stringstream ss;
    ss << in.rdbuf();
    output = ss.str();
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }
  int Play(const std::string& script, const std::string& options = "", const fs::path& binary = {}) {
    const fs::path file = fs::path(TESSEL_SOURCE_DIR) / "tests/e2e" / script;
    return Run("'" + (binary.empty() ? exe : binary).string() + "' --headless --data-dir '" + (dir / "data").string() +
               "' --script '" + file.string() + "' " + options);
  }
  bool Printed(const std::string& text) const { return output.find(text) != std::string::npos; }
  // The boot asked for the menu; once the menu is part of the game it has also opened.
  void ExpectMenu() const {
    EXPECT_TRUE(Printed("[Boot] First screen: MainMenu")) << output;
    if (!Printed("Scene is not registered: MainMenu")) EXPECT_TRUE(Printed("[SceneManager] Loaded scene MainMenu")) << output;
  }
  nlohmann::json Json(const fs::path& file) const {
    std::ifstream in(file);
    return nlohmann::json::parse(in, nullptr, false);
  }

  fs::path dir, exe;
  std::string output;
};

TEST_F(BootJourneyTest, FirstStartAsksForConsentOnceThenOpensTheMenu) {
  ASSERT_EQ(Play("boot_consent.jsonl"), 0) << output;
  EXPECT_TRUE(Printed("Accept gdpr")) << output;
  ExpectMenu();
  EXPECT_LT(output.find("Accept gdpr"), output.find("Load File: "));
  const auto prefs = Json(dir / "data/preferences.json");
  ASSERT_TRUE(prefs.is_object()) << output;
  EXPECT_EQ(prefs["GDPR_Consent"], 1);
  // The background services started after the first screen.
  EXPECT_LT(output.find("[Boot] First screen"), output.find("[SignIn] Silent sign-in requested")) << output;

  // The next start goes straight through.
  ASSERT_EQ(Play("boot_again.jsonl"), 0) << output;
  EXPECT_FALSE(Printed("Accept gdpr")) << output;
  ExpectMenu();
}

TEST_F(BootJourneyTest, AGameInProgressOpensStraightIntoTheGame) {
  ASSERT_EQ(Play("boot_leave_mid_level.jsonl", "--scene MainGame --level four-leaf"), 0) << output;
  ASSERT_EQ(Play("boot_consent.jsonl"), 0) << output;
  EXPECT_TRUE(Printed("[Boot] First screen: MainGame")) << output;
  EXPECT_TRUE(Printed("[SceneManager] Loaded scene MainGame")) << output;
  const auto settings = Json(dir / "data/SharedData/Game.UserSettingData");
  ASSERT_TRUE(settings.is_object()) << output;
  EXPECT_EQ(settings["playTutorial"], true);
}

TEST_F(BootJourneyTest, TheInstalledGameFindsItsContentBesideItself) {
  const fs::path prefix = dir / "prefix";
  ASSERT_EQ(Run("cmake --install '" + std::string(TESSEL_BINARY_DIR) + "' --prefix '" + prefix.string() + "'"), 0)
      << output;
  for (const char* file : {"bin/tessel", "bin/tessel-levels", "share/tessel/assets/catalogue.json",
                           "share/applications/tessel.desktop", "share/icons/hicolor/256x256/apps/tessel.png"})
    EXPECT_TRUE(fs::exists(prefix / file)) << file;
  ASSERT_EQ(Play("boot_consent.jsonl", "", prefix / "bin/tessel"), 0) << output;
  EXPECT_TRUE(Printed("[Tessel] Assets: " + (prefix / "share/tessel/assets").string())) << output;
  ExpectMenu();
  ASSERT_EQ(Run("'" + (prefix / "bin/tessel-levels").string() + "' list"), 0) << output;
  EXPECT_TRUE(Printed("four-leaf")) << output;
}

}  // namespace
