// The game's Tessel account and sync jobs against the real tessel-server binary: a device account made
// at sign-in, a second device (a fresh data folder) linked by code keeps progress through the service,
// a device that cannot prove the player is refused, signing out and deleting, and a server that goes
// away mid-game changes nothing locally.
#include <httplib.h>

#include "core/SignalHub.h"
#include "platform/AccountSignIn.h"
#include "server/ServerProcess.h"
#include "services/cloud/CloudFixture.h"
#include "services/cloud/SyncUserDataJob.h"

namespace game::testing {
namespace {

class RealServerTest : public CloudTest {
 protected:
  // One device: its own data folder, preferences and Tessel account sign-in.
  struct Device {
    TempRoot root;
    std::unique_ptr<DataSystem> data;
    std::unique_ptr<platform::FilePreferences> prefs;
    std::unique_ptr<platform::AccountSignIn> signIn;
  };

  void SetUp() override {
    CloudTest::SetUp();
    process = std::make_unique<server::testing::ServerProcess>(serverRoot.Path());
    ASSERT_GT(process->WaitForPort(), 0) << process->Output();
    settings.cloudSaveBaseUrl = process->BaseUrl();
  }
  void TearDown() override {
    base::Locator<platform::IIdentityTokens>::Reset();
    CloudTest::TearDown();
  }

  // A fresh install; signed in (a new device account) unless told otherwise. userStoreId as its
  // settings record says: the account's id when empty.
  std::unique_ptr<Device> NewDevice(bool signIn = true, const std::string& userStoreId = "") {
    auto d = std::make_unique<Device>();
    d->data = std::make_unique<DataSystem>(d->root.Path());
    d->data->Load();
    d->prefs = std::make_unique<platform::FilePreferences>(d->root.Path() / "preferences.json");
    d->signIn = std::make_unique<platform::AccountSignIn>(
        *d->prefs, web.get(),
        platform::AccountSignIn::Config{.baseUrl = process->BaseUrl(),
                                        .installId = "inst-" + std::to_string(++installs)},
        platform::AccountSignIn::Defer{}, [this] {
          return std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch())
                     .count() +
                 clockAhead;
        });
    Use(*d);
    if (signIn)
      EXPECT_EQ(Await([&](auto done) { d->signIn->SignInInteractively(done); }), platform::SignInStatus::Success);
    d->data->Get<UserSettingData>().userStoreId = userStoreId.empty() ? d->signIn->PlayerId() : userStoreId;
    d->data->Get<UserSettingData>().Save();
    return d;
  }
  // Runs a sign-in call to its answer.
  platform::SignInStatus Await(const std::function<void(platform::IGamesSignIn::Callback)>& call) {
    std::optional<platform::SignInStatus> status;
    call([&](platform::SignInStatus s) { status = s; });
    EXPECT_TRUE(StepUntil([&] { return status.has_value(); }));
    return status.value_or(platform::SignInStatus::InternalError);
  }
  std::string LinkCode(Device& d) {
    std::optional<std::string> code;
    d.signIn->RequestLinkCode([&](platform::ITesselAccount::LinkCode c) { code = std::move(c.code); });
    EXPECT_TRUE(StepUntil([&] { return code.has_value(); }));
    return code.value_or("");
  }
  std::string TokenOf(Device& d) {
    std::optional<std::string> token;
    d.signIn->FreshIdentityToken(d.signIn->PlayerId(), [&](std::string t) { token = std::move(t); });
    EXPECT_TRUE(StepUntil([&] { return token.has_value(); }));
    return token.value_or("");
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
  // What the service holds for the device's player, asked with its own token.
  nlohmann::json ServerCopy(Device& d) {
    httplib::Client client(process->BaseUrl());
    const std::string player = d.data->Get<UserSettingData>().userStoreId.value_or("");
    auto res =
        client.Get(("/user_data/download?userId=" + player).c_str(), {{"Authorization", "Bearer " + TokenOf(d)}});
    if (!res || res->status != 200) return nullptr;
    return nlohmann::json::parse(res->body)["data"];
  }

  TempRoot serverRoot;
  std::unique_ptr<server::testing::ServerProcess> process;
  int installs = 0;
  // How far the devices' clocks run ahead of the server's.
  std::int64_t clockAhead = 0;
};

TEST_F(RealServerTest, AnExpiredTokenIsReplacedWithoutAnotherSignIn) {
  auto phone = NewDevice();
  const std::string first = TokenOf(*phone);
  EXPECT_EQ(TokenOf(*phone), first) << "kept while it is good";
  EXPECT_EQ(phone->signIn->Exchanges(), 0) << "the sign-in's own token served so far";
  clockAhead = 15 * 60;
  // Out of date by the device's clock: a new one is fetched (the same text when the server issues it
  // within the same second as the first).
  const std::string second = TokenOf(*phone);
  EXPECT_EQ(phone->signIn->Exchanges(), 1);
  EXPECT_EQ(phone->signIn->IdentityToken(phone->signIn->PlayerId()), second);
  // A token the server refuses is dropped, and the next ask gets another.
  phone->signIn->TokenRefused(second);
  EXPECT_EQ(phone->signIn->IdentityToken(phone->signIn->PlayerId()), "");
  SyncUserDataJob sync;
  Boot(sync);
  EXPECT_TRUE(Logged("[Server] Uploaded data: 200"));
  EXPECT_EQ(phone->signIn->Exchanges(), 2);
}

TEST_F(RealServerTest, ProgressFollowsThePlayerToADeviceLinkedByCode) {
  auto phone = NewDevice();
  const std::string player = phone->signIn->PlayerId();
  ASSERT_FALSE(player.empty());
  phone->data->Get<UserInventoryData>().hint = 2;
  SyncUserDataJob phoneSync;
  Boot(phoneSync);
  ASSERT_TRUE(ServerCopy(*phone).is_object()) << "a new account gets its first cloud copy at boot";
  EXPECT_EQ(ServerCopy(*phone)["completedLevelIds"], nlohmann::json::array());

  Win(*phone, phoneSync, "four-leaf");
  EXPECT_EQ(ServerCopy(*phone)["completedLevelIds"], nlohmann::json::array({"four-leaf"}));

  // A second device with an account of its own enters the phone's code and becomes the same player.
  const std::string code = LinkCode(*phone);
  ASSERT_EQ(code.size(), 8u);
  auto tablet = NewDevice();
  ASSERT_NE(tablet->signIn->PlayerId(), player);
  ASSERT_EQ(Await([&](auto done) { tablet->signIn->RedeemLinkCode(code, done); }), platform::SignInStatus::Success);
  EXPECT_EQ(tablet->signIn->PlayerId(), player);
  tablet->data->Get<UserSettingData>().userStoreId = player;
  tablet->data->Get<UserSettingData>().Save();
  auto late = NewDevice(false);
  EXPECT_NE(Await([&](auto done) { late->signIn->RedeemLinkCode(code, done); }), platform::SignInStatus::Success)
      << "a code works once";
  Use(*tablet);
  tablet->data->Get<UserInventoryData>().AddCompletedLevel("panda");
  tablet->data->Get<UserInventoryData>().Save();
  SyncUserDataJob tabletSync;
  Boot(tabletSync);
  const UserInventoryData merged = ReloadedOn(*tablet);
  EXPECT_EQ(merged.completedLevelIds, (std::vector<std::string>{"panda", "four-leaf"}));
  EXPECT_EQ(merged.hint, 5) << "hints stay local";
  EXPECT_EQ(ServerCopy(*tablet)["completedLevelIds"], nlohmann::json::array({"panda", "four-leaf"}));

  // Signing out on the phone leaves the tablet signed in; the phone's secret is gone for good.
  ASSERT_EQ(Await([&](auto done) { phone->signIn->SignOut(done); }), platform::SignInStatus::Success);
  EXPECT_EQ(phone->signIn->PlayerId(), "");
  EXPECT_FALSE(phone->prefs->HasKey(platform::AccountSignIn::kSecretKey));
  EXPECT_EQ(Await([&](auto done) { phone->signIn->SignInSilently(done); }), platform::SignInStatus::SignInRequired);
  EXPECT_EQ(ServerCopy(*tablet)["completedLevelIds"], nlohmann::json::array({"panda", "four-leaf"}));

  // The tokens and secrets went over the wire, never into the server's log, nor did the player's id.
  const std::string output = process->Output();
  EXPECT_NE(output.find("[Server] POST /user_data/upload 200"), std::string::npos) << output;
  EXPECT_EQ(output.find(player), std::string::npos) << output;
  EXPECT_EQ(output.find(code), std::string::npos) << output;
  EXPECT_EQ(output.find("Bearer"), std::string::npos) << output;
  EXPECT_EQ(output.find("td-"), std::string::npos) << output;
}

TEST_F(RealServerTest, DeletingTheAccountErasesItForEveryDevice) {
  auto phone = NewDevice();
  phone->data->Get<UserInventoryData>().AddCompletedLevel("four-leaf");
  SyncUserDataJob phoneSync;
  Boot(phoneSync);
  const std::string code = LinkCode(*phone);
  auto tablet = NewDevice(false);
  ASSERT_EQ(Await([&](auto done) { tablet->signIn->RedeemLinkCode(code, done); }), platform::SignInStatus::Success);
  tablet->data->Get<UserSettingData>().userStoreId = tablet->signIn->PlayerId();
  const std::string tabletToken = TokenOf(*tablet);
  ASSERT_EQ(ServerCopy(*tablet)["completedLevelIds"], nlohmann::json::array({"four-leaf"}));

  Use(*phone);
  ASSERT_EQ(Await([&](auto done) { phone->signIn->DeleteAccount(done); }), platform::SignInStatus::Success);
  EXPECT_FALSE(phone->signIn->HasAccount());
  // The tablet's token at hand is refused at once, and its secret no longer signs in.
  httplib::Client client(process->BaseUrl());
  const std::string player = tablet->signIn->PlayerId();
  auto res = client.Get(("/user_data/download?userId=" + player).c_str(), {{"Authorization", "Bearer " + tabletToken}});
  ASSERT_TRUE(res);
  EXPECT_EQ(res->status, 401);
  tablet->signIn->TokenRefused(tabletToken);
  EXPECT_EQ(Await([&](auto done) { tablet->signIn->SignInSilently(done); }), platform::SignInStatus::SignInRequired);
  EXPECT_FALSE(tablet->signIn->HasAccount()) << "a device secret the server forgot is forgotten here too";
}

TEST_F(RealServerTest, ADeviceThatCannotProveThePlayerIsRefused) {
  auto phone = NewDevice();
  const std::string victim = phone->signIn->PlayerId();
  phone->data->Get<UserInventoryData>().AddCompletedLevel("four-leaf");
  SyncUserDataJob phoneSync;
  Boot(phoneSync);
  ASSERT_EQ(ServerCopy(*phone)["completedLevelIds"], nlohmann::json::array({"four-leaf"}));

  // Another player's device whose settings file was edited to name the victim's id: its sign-in can
  // only vouch for its own player, so the requests go out without a token.
  auto thief = NewDevice(true, victim);
  thief->data->Get<UserInventoryData>().completedLevelIds = {"x"};
  thief->data->Get<UserInventoryData>().Save();
  log.Clear();
  SyncUserDataJob thiefSync;
  Boot(thiefSync);
  EXPECT_TRUE(Logged("[Server] Receive data: 401"));
  EXPECT_EQ(ReloadedOn(*thief).completedLevelIds, (std::vector<std::string>{"x"}));

  // Its own valid token does not open the victim's record either.
  httplib::Client client(process->BaseUrl());
  thief->data->Get<UserSettingData>().userStoreId = thief->signIn->PlayerId();
  const std::string own = "Bearer " + TokenOf(*thief);
  auto down = client.Get(("/user_data/download?userId=" + victim).c_str(), {{"Authorization", own}});
  ASSERT_TRUE(down);
  EXPECT_EQ(down->status, 401);
  const std::string body = std::string(R"({"userId":")") + victim + R"(","override":true,"data":{"hint":0}})";
  auto up = client.Post("/user_data/upload", {{"Authorization", own}}, body, "application/json");
  ASSERT_TRUE(up);
  EXPECT_EQ(up->status, 401);
  Use(*phone);
  EXPECT_EQ(ServerCopy(*phone)["completedLevelIds"], nlohmann::json::array({"four-leaf"}));
}

TEST_F(RealServerTest, AServerStoppedMidGameChangesNoLocalData) {
  auto phone = NewDevice();
  phone->data->Get<UserInventoryData>().AddCompletedLevel("four-leaf");
  SyncUserDataJob sync;
  Boot(sync);
  ASSERT_EQ(ServerCopy(*phone)["completedLevelIds"], nlohmann::json::array({"four-leaf"}));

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
