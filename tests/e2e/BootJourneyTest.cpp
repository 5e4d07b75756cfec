// Starting the game as a player does, through the tessel binary: the consent panel on a fresh data
// folder, a later start without it, a start with a game in progress, and the installed game.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>

#include "support/TesselBinary.h"

namespace {

namespace fs = std::filesystem;

class BootJourneyTest : public tessel_test::TesselBinaryTest {
 protected:
  // The boot asked for the menu, and it opened.
  void ExpectMenu() const {
    EXPECT_TRUE(Printed("[Boot] First screen: MainMenu")) << output;
    EXPECT_TRUE(Printed("[SceneManager] Loaded scene MainMenu")) << output;
  }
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
  for (const char* file :
       {"bin/tessel", "bin/tessel-levels", "bin/tessel-levels-render", "share/tessel/assets/catalogue.json",
        "share/applications/tessel.desktop", "share/icons/hicolor/256x256/apps/tessel.png"})
    EXPECT_TRUE(fs::exists(prefix / file)) << file;
  // The server alone signs: nothing installed holds a signing seed or a private key.
  for (const auto& entry : fs::recursive_directory_iterator(prefix / "share/tessel")) {
    if (!entry.is_regular_file()) continue;
    std::ifstream in(entry.path(), std::ios::binary);
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    for (const char* word : {"TokenSeed", "tokenSeed", "signingSeed", "PRIVATE KEY"})
      EXPECT_EQ(text.find(word), std::string::npos) << entry.path() << " holds " << word;
  }
  ASSERT_EQ(Play("boot_consent.jsonl", "", prefix / "bin/tessel"), 0) << output;
  EXPECT_TRUE(Printed("[Tessel] Assets: " + (prefix / "share/tessel/assets").string())) << output;
  ExpectMenu();
  ASSERT_EQ(Run("'" + (prefix / "bin/tessel-levels").string() + "' list"), 0) << output;
  EXPECT_TRUE(Printed("four-leaf")) << output;
  // Its drawing commands run the render program installed beside it.
  const fs::path board = dir / "board.png";
  ASSERT_EQ(Run("'" + (prefix / "bin/tessel-levels").string() + "' render four-leaf '" + board.string() + "'"), 0)
      << output;
  EXPECT_TRUE(fs::exists(board));
}

}  // namespace
