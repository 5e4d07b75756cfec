// The development console through the tessel binary: scripts reach any state in one step, the way
// designers and tests use it, and a player's build or run has no console at all.
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <nlohmann/json.hpp>
#include <string>
#include <thread>

#include <httplib.h>

#include "support/CloudServerTest.h"

namespace {

namespace fs = std::filesystem;

class ConsoleJourneyTest : public tessel_test::TesselBinaryTest {
 protected:
  // Whether any node of a dump is named so.
  static bool DumpHas(const nlohmann::json& dump, const std::string& name) {
    std::function<bool(const nlohmann::json&)> walk = [&](const nlohmann::json& n) {
      if (n.value("name", "") == name) return true;
      for (const auto& c : n.value("children", nlohmann::json::array()))
        if (walk(c)) return true;
      return false;
    };
    for (const auto& scene : dump["scenes"])
      for (const auto& root : scene["roots"])
        if (walk(root)) return true;
    return false;
  }
  // The title of the menu's chain row that holds the level's tile; "" when there is none.
  static std::string ChainTitle(const nlohmann::json& dump, const std::string& levelId) {
    std::string title;
    std::function<void(const nlohmann::json&)> walk = [&](const nlohmann::json& n) {
      const auto children = n.value("children", nlohmann::json::array());
      if (n.value("name", "") == "level_evo" && n.value("active", false)) {
        bool holds = false;
        std::string text;
        for (const auto& c : children) {
          holds = holds || c.value("name", "") == levelId;
          if (c.value("name", "") == "txt_name" && c.contains("widgets")) text = c["widgets"][0].value("text", "");
        }
        if (holds) title = text;
      }
      for (const auto& c : children) walk(c);
    };
    for (const auto& scene : dump["scenes"])
      for (const auto& root : scene["roots"]) walk(root);
    return title;
  }
};

TEST_F(ConsoleJourneyTest, ACompletedChainShowsItsTitleInTheMenu) {
  ASSERT_EQ(Play("console_complete_chain.jsonl", "--scene MainMenu --authoring"), 0) << output;
  EXPECT_EQ(ChainTitle(Json(dir / "before.json"), "evo-hen-1"), "???");
  EXPECT_EQ(ChainTitle(Json(dir / "after.json"), "evo-hen-1"), "Hen");
  // The next chain stays hidden; its first level is now open.
  EXPECT_EQ(ChainTitle(Json(dir / "after.json"), "evo-frog-1"), "???");
  EXPECT_TRUE(Printed("[Console] chain evo-hen: completed 3 level(s): evo-hen-1, evo-hen-2, evo-hen-3")) << output;
  const auto inventory = Record("Game.UserInventoryData");
  ASSERT_TRUE(inventory.is_object()) << output;
  EXPECT_EQ(inventory["completedLevelIds"], nlohmann::json::array({"evo-hen-1", "evo-hen-2", "evo-hen-3"}));
}

TEST_F(ConsoleJourneyTest, ShowsTheRatingPopupAndATestPopup) {
  ASSERT_EQ(Play("console_rate.jsonl", "--scene MainMenu --authoring"), 0) << output;
  EXPECT_TRUE(Printed("[Console] test popup: OK")) << output;
  EXPECT_TRUE(Printed("[Console] rating popup shown (new format)")) << output;
  EXPECT_TRUE(fs::exists(dir / "rate.png"));
}

TEST_F(ConsoleJourneyTest, FinishingTheLevelOnScreenLandsOnTheResultView) {
  ASSERT_EQ(Play("console_finish.jsonl", "--scene MainGame --level ladybug --authoring"), 0) << output;
  // The rules' own win: recorded, counted for the rating prompt, the win signal's listeners told.
  EXPECT_TRUE(Printed("Game completed")) << output;
  EXPECT_TRUE(Printed("[Console] finished ladybug")) << output;
  const auto inventory = Record("Game.UserInventoryData");
  ASSERT_TRUE(inventory.is_object()) << output;
  EXPECT_EQ(inventory["completedLevelIds"], nlohmann::json::array({"ladybug"}));
  EXPECT_TRUE(Printed("[Console] hints: " + std::to_string(inventory["hint"].get<int>()))) << output;
  const auto rate = Record("Game.UserRateData");
  EXPECT_EQ(rate.value("winGame", 0), 1) << rate.dump();
  // No heart was spent on the way.
  EXPECT_FALSE(Printed("Game over!")) << output;
}

// The same catalogue JSON as the content tool's, written beside the records.
TEST_F(ConsoleJourneyTest, ExportsTheCatalogueAsTheContentToolDoes) {
  ASSERT_EQ(PlayText("{\"wait\": 0.5}\n{\"console\": \"export cat.json\"}\n{\"console\": \"export ../up.json\"}\n",
                     "--scene MainMenu --authoring"),
            3);
  EXPECT_TRUE(Printed("failed: export wants a plain file name, without folders")) << output;
  const auto exported = Json(dir / "data/exports/cat.json");
  ASSERT_TRUE(exported.is_object()) << output;
  ASSERT_EQ(Run("'" + (fs::path(TESSEL_BINARY_DIR) / "tessel-levels").string() + "' export-json"), 0) << output;
  EXPECT_EQ(exported, nlohmann::json::parse(output));
  EXPECT_FALSE(fs::exists(dir / "data/up.json"));
}

TEST_F(ConsoleJourneyTest, AnUnknownCommandFailsTheScriptWithOneLine) {
  EXPECT_EQ(PlayText("{\"wait\": 0.3}\n{\"console\": \"complete unicorn\"}\n{\"quit\": true}\n",
                     "--scene MainMenu --authoring"),
            3);
  EXPECT_TRUE(Printed("failed: no level, pack or chain \"unicorn\"")) << output;
}

// Without --authoring, or in the game as a release build makes it, there is nothing to open.
TEST_F(ConsoleJourneyTest, APlayersRunAndAPlayersBuildHaveNoConsole) {
  const std::string script =
      "{\"wait\": 0.3}\n{\"key\": \"`\"}\n{\"key\": \"`\", \"down\": false}\n{\"frames\": 2}\n{\"dump\": "
      "\"tree.json\"}\n"
      "{\"console\": \"help\"}\n";
  const fs::path file = dir / "open.jsonl";
  std::ofstream(file) << script;
  const fs::path player = fs::path(TESSEL_BINARY_DIR) / "tessel-player";
  ASSERT_TRUE(fs::exists(player)) << player;
  for (const auto& [binary, options] :
       {std::pair{exe, std::string()}, std::pair{player, std::string(" --authoring")}}) {
    EXPECT_EQ(PlayFile(file, "--scene MainMenu" + options, binary), 3) << binary << options;
    EXPECT_TRUE(Printed("no console in this run")) << output;
    const auto tree = Json(dir / "tree.json");
    ASSERT_TRUE(tree.is_object()) << output;
    EXPECT_FALSE(DumpHas(tree, "console")) << binary << options;
    EXPECT_TRUE(DumpHas(tree, "topic_animals")) << binary << options;
  }
  // The same script with the console: back-quote opens it.
  ASSERT_EQ(PlayFile(file, "--scene MainMenu --authoring"), 0) << output;
  const auto tree = Json(dir / "tree.json");
  EXPECT_TRUE(DumpHas(tree, "input_console"));
  EXPECT_TRUE(Printed("[Console] help [COMMAND] - lists the commands")) << output;
}

// The deliberate crash is for development builds: the game as a release build makes it does not know
// the switch, so it neither crashes nor leaves a crash report.
TEST_F(ConsoleJourneyTest, APlayersBuildRefusesTheTestCrash) {
  const fs::path file = dir / "quit.jsonl";
  std::ofstream(file) << "{\"wait\": 0.2}\n{\"quit\": true}\n";
  const fs::path player = fs::path(TESSEL_BINARY_DIR) / "tessel-player";
  ASSERT_TRUE(fs::exists(player)) << player;
  EXPECT_EQ(PlayFile(file, "--crash-for-test segv", player), 1) << output;
  EXPECT_TRUE(Printed("unknown option --crash-for-test")) << output;
  EXPECT_FALSE(fs::exists(dir / "data/telemetry/crashes.jsonl")) << output;
  // The development build knows it: a wrong value is its own complaint, not an unknown option.
  EXPECT_EQ(PlayFile(file, "--crash-for-test nowhere"), 2) << output;
  EXPECT_TRUE(Printed("--crash-for-test wants segv, abort or terminate")) << output;
}

// --- cloud: the real server on loopback, as CloudJourneyTest starts it

class ConsoleCloudTest : public tessel_test::CloudServerTest {
 protected:
  // A device that holds the player's Tessel account, so the boot signs in silently: the first device
  // creates it, later ones join it by a link code, as "Use a code from another device" does.
  int PlayOn(const std::string& device, const std::string& script) {
    if (!fs::exists(dir / device / "preferences.json")) JoinAccount(device);
    return Run("'" + exe.string() + "' --headless --authoring --screen 540x960 --assets '" + assets.string() +
               "' --data-dir '" + (dir / device).string() + "' --script '" +
               (fs::path(TESSEL_SOURCE_DIR) / "tests/e2e" / script).string() + "'");
  }
  void JoinAccount(const std::string& device) {
    httplib::Client client("127.0.0.1", port);
    nlohmann::json data;
    if (deviceSecret.empty()) {
      auto res = client.Post("/account/create", "{}", "application/json");
      ASSERT_TRUE(res && res->status == 200) << (res ? res->body : "no answer");
      data = nlohmann::json::parse(res->body)["data"];
      deviceSecret = data["deviceSecret"];
      player = data["playerId"];
    } else {
      auto res =
          client.Post("/account/token", nlohmann::json{{"deviceSecret", deviceSecret}}.dump(), "application/json");
      ASSERT_TRUE(res && res->status == 200);
      const std::string token = nlohmann::json::parse(res->body)["data"]["accessToken"];
      res = client.Post("/account/link_code", {{"Authorization", "Bearer " + token}}, "{}", "application/json");
      ASSERT_TRUE(res && res->status == 200);
      const std::string code = nlohmann::json::parse(res->body)["data"]["code"];
      res = client.Post("/account/link", nlohmann::json{{"code", code}}.dump(), "application/json");
      ASSERT_TRUE(res && res->status == 200);
      data = nlohmann::json::parse(res->body)["data"];
    }
    fs::create_directories(dir / device);
    std::ofstream(dir / device / "preferences.json") << nlohmann::json{
        {"TesselAccount_DeviceSecret", data["deviceSecret"]},
        {"TesselAccount_PlayerId", data["playerId"]}}.dump();
  }
  nlohmann::json Inventory(const std::string& device) {
    return Json(dir / device / "SharedData/Game.UserInventoryData");
  }

  std::string deviceSecret;
  std::string player;
};

// The boot's own synchronisation has run before the console completes the level, so only the
// console's sync can have sent it; the second device's boot brings it back, and its console sync
// after a reset merges it in again.
TEST_F(ConsoleCloudTest, AForcedSyncSendsProgressTheBootSyncHadNot) {
  ASSERT_EQ(PlayOn("phone", "console_sync_upload.jsonl"), 0) << output;
  ASSERT_GT(player.size(), 4u);
  EXPECT_TRUE(Printed("[Console] user id: ****" + player.substr(player.size() - 4))) << output;
  EXPECT_FALSE(Printed(player)) << "the full account id reached the log:\n" << output;
  EXPECT_TRUE(Printed("[Console] sync: uploaded 1 completed levels")) << output;

  ASSERT_EQ(PlayOn("tablet", "console_sync_download.jsonl"), 0) << output;
  EXPECT_TRUE(Printed("[Console] level ladybug: reset 1 level(s): ladybug")) << output;
  EXPECT_TRUE(Printed("[Console] sync: merged the cloud copy (1 completed levels)")) << output;
  EXPECT_EQ(Inventory("tablet")["completedLevelIds"], nlohmann::json::array({"ladybug"})) << output;
}

TEST_F(ConsoleCloudTest, SyncWithoutAnAccountSaysWhy) {
  EXPECT_EQ(PlayText("{\"wait\": 0.3}\n{\"console\": \"sync\"}\n",
                     "--authoring --scene MainMenu --assets '" + assets.string() + "'"),
            3);
  EXPECT_TRUE(Printed("failed: no account id: sign in from the settings first")) << output;
}

}  // namespace
