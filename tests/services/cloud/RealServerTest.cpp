// The game's sync jobs against the real tessel-server binary: two devices of one player (fresh data
// folders) keep progress through the service, a device that cannot prove the player is refused, and a
// server that goes away mid-game changes nothing locally.
#include <httplib.h>

#include "core/SignalHub.h"
#include "records/IdentityToken.h"
#include "platform/desktop/LocalSignIn.h"
#include "server/ServerProcess.h"
#include "services/cloud/CloudFixture.h"
#include "services/cloud/SyncUserDataJob.h"

namespace game::testing {
namespace {

constexpr const char* kPlayer = "local-5eed0000cafe";

class RealServerTest : public CloudTest {
 protected:
  // One device: its own data folder and preferences, signed in to the platform as `platformPlayer`,
  // with `userStoreId` as its settings record says.
  struct Device {
    TempRoot root;
    std::unique_ptr<DataSystem> data;
    std::unique_ptr<platform::FilePreferences> prefs;
    std::unique_ptr<platform::LocalSignIn> signIn;
  };

  void SetUp() override {
    CloudTest::SetUp();
    process = std::make_unique<server::testing::ServerProcess>(serverRoot.Path(), keys.publicKey);
    ASSERT_GT(process->WaitForPort(), 0) << process->Output();
    settings.cloudSaveBaseUrl = process->BaseUrl();
  }
  void TearDown() override {
    base::Locator<platform::IIdentityTokens>::Reset();
    CloudTest::TearDown();
  }

  std::unique_ptr<Device> NewDevice(const std::string& platformPlayer, const std::string& userStoreId) {
    auto d = std::make_unique<Device>();
    d->data = std::make_unique<DataSystem>(d->root.Path());
    d->data->Load();
    d->prefs = std::make_unique<platform::FilePreferences>(d->root.Path() / "preferences.json");
    d->prefs->SetString(platform::LocalSignIn::kPlayerIdKey, platformPlayer);
    platform::LocalSignIn::Config config;
    config.tokenSeedHex = keys.SeedHex();
    d->signIn = std::make_unique<platform::LocalSignIn>(*d->prefs, config);
    Use(*d);
    d->data->Get<UserSettingData>().userStoreId = userStoreId;
    d->data->Get<UserSettingData>().Save();
    return d;
  }
  void Use(Device& d) {
    base::Locator<DataSystem>::Set(d.data.get());
    base::Locator<platform::IIdentityTokens>::Set(d.signIn.get());
  }
  UserInventoryData ReloadedOn(Device& d) {
    DataSystem fresh(d.root.Path());
    fresh.Load();
    return fresh.Get<UserInventoryData>();
  }
  void Boot(SyncUserDataJob& job) {
    job.downloadTimeoutSeconds = 2;
    job.Start();
    ASSERT_TRUE(StepUntil([&] { return job.IsComplete(); }));
    ASSERT_TRUE(StepUntil([&] { return job.RunningJobs() == 0 && web->Pending() == 0; }));
    app.Step();
  }
  void Win(Device& d, SyncUserDataJob& job, const std::string& level) {
    auto& inventory = d.data->Get<UserInventoryData>();
    inventory.AddCompletedLevel(level);
    inventory.Save();
    core::SignalHub::Emit(WinGameSignal{10, level});
    ASSERT_TRUE(StepUntil([&] { return job.RunningJobs() == 0 && web->Pending() == 0; }));
    app.Step();
  }
  // What the service holds for the player, asked with the player's own token.
  nlohmann::json ServerCopy(const std::string& player) {
    httplib::Client client(process->BaseUrl());
    const std::string token = platform::IssueIdentityToken(keys, player, platform::UnixNow(), 60);
    auto res = client.Get(("/user_data/download?userId=" + player).c_str(), {{"Authorization", "Bearer " + token}});
    if (!res || res->status != 200) return nullptr;
    return nlohmann::json::parse(res->body)["data"];
  }

  platform::IdentityKeys keys = platform::IdentityKeys::Generate();
  TempRoot serverRoot;
  std::unique_ptr<server::testing::ServerProcess> process;
};

TEST_F(RealServerTest, ProgressFollowsThePlayerToAFreshDataFolder) {
  auto phone = NewDevice(kPlayer, kPlayer);
  phone->data->Get<UserInventoryData>().hint = 2;
  SyncUserDataJob phoneSync;
  Boot(phoneSync);
  ASSERT_TRUE(ServerCopy(kPlayer).is_object()) << "a new account gets its first cloud copy at boot";
  EXPECT_EQ(ServerCopy(kPlayer)["completedLevelIds"], nlohmann::json::array());

  Win(*phone, phoneSync, "four-leaf");
  EXPECT_EQ(ServerCopy(kPlayer)["completedLevelIds"], nlohmann::json::array({"four-leaf"}));

  // A reinstall, or a second device: nothing local but what was played there.
  auto tablet = NewDevice(kPlayer, kPlayer);
  tablet->data->Get<UserInventoryData>().AddCompletedLevel("panda");
  tablet->data->Get<UserInventoryData>().Save();
  SyncUserDataJob tabletSync;
  Boot(tabletSync);
  const UserInventoryData merged = ReloadedOn(*tablet);
  EXPECT_EQ(merged.completedLevelIds, (std::vector<std::string>{"panda", "four-leaf"}));
  EXPECT_EQ(merged.hint, 5) << "hints stay local";
  EXPECT_EQ(ServerCopy(kPlayer)["completedLevelIds"], nlohmann::json::array({"panda", "four-leaf"}));

  // The tokens went over the wire, never into the server's log, nor did the player's id.
  const std::string output = process->Output();
  EXPECT_NE(output.find("[Server] POST /user_data/upload 200"), std::string::npos) << output;
  EXPECT_EQ(output.find(kPlayer), std::string::npos) << output;
  EXPECT_EQ(output.find("Bearer"), std::string::npos) << output;
}

TEST_F(RealServerTest, ADeviceThatCannotProveThePlayerIsRefused) {
  auto phone = NewDevice(kPlayer, kPlayer);
  phone->data->Get<UserInventoryData>().AddCompletedLevel("four-leaf");
  SyncUserDataJob phoneSync;
  Boot(phoneSync);
  ASSERT_EQ(ServerCopy(kPlayer)["completedLevelIds"], nlohmann::json::array({"four-leaf"}));

  // Another player's device whose settings file was edited to name the victim's id: its sign-in can
  // only vouch for its own player, so the requests go out without a token.
  auto thief = NewDevice("local-someone-else", kPlayer);
  thief->data->Get<UserInventoryData>().completedLevelIds = {"x"};
  thief->data->Get<UserInventoryData>().Save();
  log.Clear();
  SyncUserDataJob thiefSync;
  Boot(thiefSync);
  EXPECT_TRUE(Logged("[Server] Receive data: 401"));
  EXPECT_EQ(ReloadedOn(*thief).completedLevelIds, (std::vector<std::string>{"x"}));

  // Its own valid token does not open the victim's record either.
  httplib::Client client(process->BaseUrl());
  const std::string own = "Bearer " + thief->signIn->IdentityToken("local-someone-else");
  auto down = client.Get((std::string("/user_data/download?userId=") + kPlayer).c_str(), {{"Authorization", own}});
  ASSERT_TRUE(down);
  EXPECT_EQ(down->status, 401);
  const std::string body = std::string(R"({"userId":")") + kPlayer + R"(","override":true,"data":{"hint":0}})";
  auto up = client.Post("/user_data/upload", {{"Authorization", own}}, body, "application/json");
  ASSERT_TRUE(up);
  EXPECT_EQ(up->status, 401);
  EXPECT_EQ(ServerCopy(kPlayer)["completedLevelIds"], nlohmann::json::array({"four-leaf"}));
}

TEST_F(RealServerTest, AServerStoppedMidGameChangesNoLocalData) {
  auto phone = NewDevice(kPlayer, kPlayer);
  phone->data->Get<UserInventoryData>().AddCompletedLevel("four-leaf");
  SyncUserDataJob sync;
  Boot(sync);
  ASSERT_EQ(ServerCopy(kPlayer)["completedLevelIds"], nlohmann::json::array({"four-leaf"}));

  EXPECT_EQ(process->Stop(), 0) << process->Output();
  auto& inventory = phone->data->Get<UserInventoryData>();
  inventory.AddCompletedLevel("panda");
  inventory.Save();
  const std::string before = nlohmann::json(ReloadedOn(*phone).completedLevelIds).dump();
  const int version = ReloadedOn(*phone).Version;
  log.Clear();
  core::SignalHub::Emit(WinGameSignal{10, "panda"});
  ASSERT_TRUE(StepUntil([&] { return sync.RunningJobs() == 0 && web->Pending() == 0; }));
  app.Step();
  EXPECT_TRUE(Logged("[Server] Receive data: 0"));
  EXPECT_FALSE(Logged("[Server] Start upload data"));
  EXPECT_EQ(nlohmann::json(ReloadedOn(*phone).completedLevelIds).dump(), before);
  EXPECT_EQ(ReloadedOn(*phone).Version, version);
}

}  // namespace
}  // namespace game::testing
