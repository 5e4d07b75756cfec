// Cloud save through the real binaries: tessel-server on loopback, the game signed in on one device
// wins a level, a second device of the same player downloads it; nobody else can read it.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/socket.h>
#include <netinet/in.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <string>
#include <thread>

#include <httplib.h>

#include "support/TesselBinary.h"

namespace {

namespace fs = std::filesystem;

int FreePort() {
  const int s = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  ::bind(s, reinterpret_cast<sockaddr*>(&a), sizeof a);
  socklen_t n = sizeof a;
  ::getsockname(s, reinterpret_cast<sockaddr*>(&a), &n);
  const int port = ntohs(a.sin_port);
  ::close(s);
  return port;
}

class CloudJourneyTest : public tessel_test::TesselBinaryTest {
 protected:
  void SetUp() override {
    TesselBinaryTest::SetUp();
    port = FreePort();
    // The game's copy of the content points its cloud save at this test's server.
    assets = dir / "assets";
    fs::copy(fs::path(TESSEL_SOURCE_DIR) / "assets", assets, fs::copy_options::recursive);
    auto settings = Json(assets / "config/settings.json");
    settings["cloudSaveBaseUrl"] = "http://127.0.0.1:" + std::to_string(port);
    std::ofstream(assets / "config/settings.json") << settings.dump(2);
    const fs::path server = fs::path(TESSEL_BINARY_DIR) / "tessel-server";
    const std::string derive = "echo '" + settings.value("signInTokenSeed", "") + "' | '" + server.string() +
                               "' --derive-public-key > '" + (dir / "public.key").string() + "'";
    ASSERT_EQ(std::system(derive.c_str()), 0);
    fs::create_directories(dir / "server");
    const std::string cmd = "'" + server.string() + "' --listen 127.0.0.1:" + std::to_string(port) + " --data '" +
                            (dir / "server").string() + "' --public-key '" + (dir / "public.key").string() +
                            "' > '" + (dir / "server.log").string() + "' 2>&1 & echo $! > '" + (dir / "server.pid").string() + "'";
    ASSERT_EQ(std::system(cmd.c_str()), 0);
    httplib::Client probe("127.0.0.1", port);
    for (int i = 0; i < 100 && !probe.Get("/user_data/download"); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  void TearDown() override {
    std::ifstream pid(dir / "server.pid");
    int p = 0;
    if (pid >> p && p > 0) ::kill(p, SIGTERM);
    TesselBinaryTest::TearDown();
  }
  int PlayOn(const std::string& device, const std::string& script) {
    return Run("'" + exe.string() + "' --headless --screen 540x960 --assets '" + assets.string() + "' --data-dir '" +
               (dir / device).string() + "' --script '" + (fs::path(TESSEL_SOURCE_DIR) / "tests/e2e" / script).string() + "'");
  }

  int port = 0;
  fs::path assets;
};

TEST_F(CloudJourneyTest, ProgressFollowsThePlayerToASecondDevice) {
  ASSERT_EQ(PlayOn("phone", "cloud_signin_and_win.jsonl"), 0) << output;
  EXPECT_TRUE(Printed("Game completed")) << output;
  EXPECT_TRUE(Printed("[Server] Uploaded data: 200")) << output;
  // The second device knows the player (a silent sign-in) but has none of the progress.
  const auto prefs = Json(dir / "phone/preferences.json");
  ASSERT_TRUE(prefs.contains("LocalSignIn_PlayerId")) << prefs.dump();
  fs::create_directories(dir / "tablet");
  std::ofstream(dir / "tablet/preferences.json") << nlohmann::json{{"LocalSignIn_PlayerId", prefs["LocalSignIn_PlayerId"]}}.dump();
  ASSERT_EQ(PlayOn("tablet", "cloud_second_device.jsonl"), 0) << output;
  const auto inventory = Json(dir / "tablet/SharedData/Game.UserInventoryData");
  ASSERT_TRUE(inventory.is_object()) << output;
  EXPECT_EQ(inventory["completedLevelIds"], nlohmann::json::array({"ladybug"}));
  // Without the player's signed token the server gives nothing away.
  httplib::Client client("127.0.0.1", port);
  const std::string id = prefs["LocalSignIn_PlayerId"];
  auto answer = client.Get(("/user_data/download?userId=" + id).c_str());
  ASSERT_TRUE(answer);
  EXPECT_EQ(answer->status, 401);
  answer = client.Get(("/user_data/download?userId=" + id).c_str(), {{"Authorization", "Bearer forged.token"}});
  ASSERT_TRUE(answer);
  EXPECT_EQ(answer->status, 401);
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
