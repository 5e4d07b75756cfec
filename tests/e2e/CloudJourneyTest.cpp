// Cloud save through the real binaries: tessel-server on loopback, the game signs in on one device (a
// new Tessel account, nothing typed) and wins a level; a second fresh device linked by the first one's
// code downloads it; nobody else can read it; signing one device out leaves the other working, and
// deleting the account leaves no cloud record for either.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/socket.h>
#include <netinet/in.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <thread>

#include <httplib.h>

#include "support/CloudServerTest.h"

namespace {

namespace fs = std::filesystem;

class CloudJourneyTest : public tessel_test::CloudServerTest {
 protected:
  int PlayOn(const std::string& device, const std::string& script) {
    return Run("'" + exe.string() + "' --headless --screen 540x960 --assets '" + assets.string() + "' --data-dir '" +
               (dir / device).string() + "' --script '" +
               (fs::path(TESSEL_SOURCE_DIR) / "tests/e2e" / script).string() + "'");
  }

  // What a device's "Move progress to another device" asks the server for, with its own secret.
  std::string LinkCodeOf(const std::string& device) {
    httplib::Client client("127.0.0.1", port);
    const auto prefs = Json(dir / device / "preferences.json");
    auto res =
        client.Post("/account/token", nlohmann::json{{"deviceSecret", prefs["TesselAccount_DeviceSecret"]}}.dump(),
                    "application/json");
    if (!res || res->status != 200) return {};
    const std::string token = nlohmann::json::parse(res->body)["data"]["accessToken"];
    res = client.Post("/account/link_code", {{"Authorization", "Bearer " + token}}, "{}", "application/json");
    return res && res->status == 200 ? nlohmann::json::parse(res->body)["data"]["code"].get<std::string>() : "";
  }
  // What "Use a code from another device" does on a fresh device: its preferences then hold the account.
  bool EnterCode(const std::string& device, const std::string& code) {
    httplib::Client client("127.0.0.1", port);
    auto res = client.Post("/account/link", nlohmann::json{{"code", code}}.dump(), "application/json");
    if (!res || res->status != 200) return false;
    const auto data = nlohmann::json::parse(res->body)["data"];
    fs::create_directories(dir / device);
    std::ofstream(dir / device / "preferences.json") << nlohmann::json{
        {"TesselAccount_DeviceSecret", data["deviceSecret"]},
        {"TesselAccount_PlayerId", data["playerId"]}}.dump();
    return true;
  }
  int Token(const std::string& device, std::string& token) {
    httplib::Client client("127.0.0.1", port);
    const auto prefs = Json(dir / device / "preferences.json");
    auto res = client.Post("/account/token",
                           nlohmann::json{{"deviceSecret", prefs.value("TesselAccount_DeviceSecret", "")}}.dump(),
                           "application/json");
    if (!res) return 0;
    if (res->status == 200) token = nlohmann::json::parse(res->body)["data"]["accessToken"];
    return res->status;
  }
};

TEST_F(CloudJourneyTest, ProgressFollowsThePlayerToASecondDevice) {
  ASSERT_EQ(PlayOn("phone", "cloud_signin_and_win.jsonl"), 0) << output;
  EXPECT_TRUE(Printed("Tessel account created")) << output;
  EXPECT_TRUE(Printed("Game completed")) << output;
  EXPECT_TRUE(Printed("[Server] Uploaded data: 200")) << output;
  const auto prefs = Json(dir / "phone/preferences.json");
  ASSERT_TRUE(prefs.contains("TesselAccount_PlayerId")) << prefs.dump();
  const std::string id = prefs["TesselAccount_PlayerId"];

  // The phone's code makes a fresh data folder a device of the same player, which then has the win.
  const std::string code = LinkCodeOf("phone");
  ASSERT_EQ(code.size(), 8u);
  ASSERT_TRUE(EnterCode("tablet", code));
  ASSERT_EQ(PlayOn("tablet", "cloud_second_device.jsonl"), 0) << output;
  const auto inventory = Json(dir / "tablet/SharedData/Game.UserInventoryData");
  ASSERT_TRUE(inventory.is_object()) << output;
  EXPECT_EQ(inventory["completedLevelIds"], nlohmann::json::array({"ladybug"}));

  // Without the player's token the server gives nothing away.
  httplib::Client client("127.0.0.1", port);
  auto answer = client.Get(("/user_data/download?userId=" + id).c_str());
  ASSERT_TRUE(answer);
  EXPECT_EQ(answer->status, 401);
  answer = client.Get(("/user_data/download?userId=" + id).c_str(), {{"Authorization", "Bearer forged.token"}});
  ASSERT_TRUE(answer);
  EXPECT_EQ(answer->status, 401);

  // The phone signs out; the tablet plays on with the cloud.
  std::string phoneToken, tabletToken;
  ASSERT_EQ(Token("phone", phoneToken), 200);
  answer = client.Post("/account/sign_out", {{"Authorization", "Bearer " + phoneToken}}, "{}", "application/json");
  ASSERT_TRUE(answer && answer->status == 200);
  EXPECT_EQ(Token("phone", phoneToken), 401);
  ASSERT_EQ(PlayOn("tablet", "cloud_boot_again.jsonl"), 0) << output;
  EXPECT_TRUE(Printed("[Server] Receive data: 200")) << output;

  // Deleting the account: no cloud record, and neither device signs in again.
  ASSERT_EQ(Token("tablet", tabletToken), 200);
  answer = client.Get(("/user_data/download?userId=" + id).c_str(), {{"Authorization", "Bearer " + tabletToken}});
  ASSERT_TRUE(answer && answer->status == 200);
  EXPECT_FALSE(nlohmann::json::parse(answer->body)["data"].is_null());
  answer = client.Post("/account/delete", {{"Authorization", "Bearer " + tabletToken}}, "{}", "application/json");
  ASSERT_TRUE(answer && answer->status == 200);
  answer = client.Get(("/user_data/download?userId=" + id).c_str(), {{"Authorization", "Bearer " + tabletToken}});
  ASSERT_TRUE(answer);
  EXPECT_EQ(answer->status, 401);
  EXPECT_EQ(Token("tablet", tabletToken), 401);
  ASSERT_EQ(PlayOn("tablet", "cloud_boot_again.jsonl"), 0) << output;
  EXPECT_TRUE(Printed("signed out of its Tessel account")) << output;

  // The server's log names no player, token, secret or code.
  std::ifstream log(dir / "server.log");
  std::stringstream text;
  text << log.rdbuf();
  EXPECT_EQ(text.str().find(id), std::string::npos) << text.str();
  EXPECT_EQ(text.str().find(code), std::string::npos) << text.str();
  EXPECT_EQ(text.str().find("td-"), std::string::npos) << text.str();
}

// A node's text in a script's node dump, or empty.
std::string DumpedText(const nlohmann::json& node, const std::string& name) {
  if (!node.is_object()) return {};
  if (node.value("name", "") == name) {
    for (const auto& w : node.value("widgets", nlohmann::json::array()))
      if (w.value("type", "") == "Text") return w.value("text", "");
  }
  for (const auto& child : node.value("children", nlohmann::json::array())) {
    if (std::string t = DumpedText(child, name); !t.empty()) return t;
  }
  for (const auto& key : {"scenes", "roots"}) {
    for (const auto& item : node.value(key, nlohmann::json::array())) {
      if (std::string t = DumpedText(item, name); !t.empty()) return t;
    }
  }
  return {};
}

// The same journey as a player makes it, through the settings popup: sign in, win, show the code; a
// fresh device types it and has the win; one device signs out, the other deletes the account.
TEST_F(CloudJourneyTest, TheSettingsCarryTheAccountToASecondDevice) {
  ASSERT_EQ(PlayOn("phone", "cloud_settings_link_code.jsonl"), 0) << output;
  EXPECT_TRUE(Printed("[Server] Uploaded data: 200")) << output;
  EXPECT_TRUE(Printed("[Settings] Link code shown")) << output;
  const std::string shown = DumpedText(Json(dir / "phone_settings.json"), "txt_link_code");
  // "Code: K7QW-X3PM, valid for 10 minutes"
  ASSERT_EQ(shown.rfind("Code: ", 0), 0u) << shown;
  ASSERT_NE(shown.find(", valid for 10 minutes"), std::string::npos) << shown;
  const std::string code = shown.substr(6, shown.find(',') - 6);
  ASSERT_EQ(code.size(), 9u) << shown;
  const std::string phoneId = Json(dir / "phone/preferences.json")["TesselAccount_PlayerId"];

  // Typed as a player might: lower case, with the dash.
  std::string typed = code;
  for (char& c : typed) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  const fs::path script = dir / "tablet_enter_code.jsonl";
  std::ofstream(script)
      << "{\"wait\": 1.0}\n{\"tapNode\": \"btn_accept\"}\n{\"wait\": 2.5}\n"
         "{\"tapNode\": \"btn_settings\"}\n{\"wait\": 1.0}\n"
         "{\"expect\": {\"node\": \"btn_signin\", \"active\": true}}\n"
         "{\"tapNode\": \"btn_enter_code\"}\n{\"frames\": 2}\n"
         "{\"text\": \""
      << typed
      << "\"}\n{\"frames\": 2}\n"
         "{\"tapNode\": \"btn_use_code\"}\n{\"wait\": 3.0}\n"
         "{\"expect\": {\"node\": \"txt_message\", \"text\": \"Your progress from the other device is here.\"}}\n"
         "{\"tapNode\": \"btn_ok\"}\n{\"wait\": 0.6}\n"
         "{\"expect\": {\"node\": \"btn_sign_out\", \"active\": true}}\n{\"quit\": true}\n";
  ASSERT_EQ(Run("'" + exe.string() + "' --headless --screen 540x960 --assets '" + assets.string() + "' --data-dir '" +
                (dir / "tablet").string() + "' --script '" + script.string() + "'"),
            0)
      << output;
  EXPECT_TRUE(Printed("[Settings] Device linked by code")) << output;
  EXPECT_EQ(Json(dir / "tablet/preferences.json")["TesselAccount_PlayerId"], phoneId);
  EXPECT_EQ(Json(dir / "tablet/SharedData/Game.UserInventoryData")["completedLevelIds"],
            nlohmann::json::array({"ladybug"}));
  // The code was single use.
  httplib::Client client("127.0.0.1", port);
  auto again = client.Post("/account/link", nlohmann::json{{"code", code}}.dump(), "application/json");
  ASSERT_TRUE(again);
  EXPECT_EQ(again->status, 400);

  // The phone signs out from its settings; the tablet keeps its token.
  ASSERT_EQ(PlayOn("phone", "cloud_settings_sign_out.jsonl"), 0) << output;
  EXPECT_FALSE(Json(dir / "phone/preferences.json").contains("TesselAccount_DeviceSecret"));
  std::string tabletToken;
  ASSERT_EQ(Token("tablet", tabletToken), 200);

  // The tablet deletes the account (asked first): the cloud record is gone.
  ASSERT_EQ(PlayOn("tablet", "cloud_settings_delete.jsonl"), 0) << output;
  EXPECT_FALSE(Json(dir / "tablet/preferences.json").contains("TesselAccount_DeviceSecret"));
  auto answer =
      client.Get(("/user_data/download?userId=" + phoneId).c_str(), {{"Authorization", "Bearer " + tabletToken}});
  ASSERT_TRUE(answer);
  EXPECT_EQ(answer->status, 401);
  EXPECT_EQ(Json(dir / "tablet/SharedData/Game.UserInventoryData")["completedLevelIds"],
            nlohmann::json::array({"ladybug"}))
      << "the progress on the device stays";
}

// A damaged inventory on the signed-in phone: the next start tells the player, keeps the damaged file
// and brings the solved level back from the server when asked.
TEST_F(CloudJourneyTest, ADamagedInventoryIsRestoredFromTheCloud) {
  ASSERT_EQ(PlayOn("phone", "cloud_signin_and_win.jsonl"), 0) << output;
  ASSERT_TRUE(Printed("[Server] Uploaded data: 200")) << output;
  const fs::path inventory = dir / "phone/SharedData/Game.UserInventoryData";
  std::ofstream(inventory) << "{\"completedLevelIds\": [\"lady";
  ASSERT_EQ(PlayOn("phone", "cloud_damaged_restore.jsonl"), 0) << output;
  EXPECT_TRUE(Printed("[DamagedRecordNotice] Told the player Game.UserInventoryData was set aside")) << output;
  EXPECT_TRUE(Printed("[DamagedRecordNotice] Restore from cloud merged the cloud copy")) << output;
  EXPECT_EQ(Json(inventory)["completedLevelIds"], nlohmann::json::array({"ladybug"})) << output;
  int kept = 0;
  for (const auto& entry : fs::directory_iterator(dir / "phone/SharedData")) {
    if (entry.path().filename().string().starts_with(".Game.UserInventoryData.unreadable-")) {
      std::ifstream in(entry.path());
      EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "{\"completedLevelIds\": [\"lady");
      ++kept;
    }
  }
  EXPECT_EQ(kept, 1);
}

}  // namespace
