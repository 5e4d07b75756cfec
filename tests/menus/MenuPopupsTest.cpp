#include "menus/SettingPopup.h"

#include <gtest/gtest.h>

#include "game/Signals.h"
#include "records/RemoteConfigData.h"
#include "records/UserInventoryData.h"
#include "engine/ui/Button.h"
#include "engine/ui/Text.h"
#include "menus/MenuFixture.h"
#include "menus/TopicUI.h"
#include "platform/AppInfo.h"
#include "platform/Share.h"
#include "platform/SignIn.h"
#include "platform/Url.h"
#include "popups/ConfirmPopup.h"
#include "popups/PopupSystem.h"
#include "popups/PopupSystemJob.h"
#include "services/DeploymentSettings.h"

namespace game {
namespace {

// Answers when the test says so, never inside the call.
struct FakeSignIn : platform::IGamesSignIn {
  Callback pending;
  std::string id;
  void SignInSilently(Callback cb) override { pending = std::move(cb); }
  void SignInInteractively(Callback cb) override { pending = std::move(cb); }
  std::string PlayerId() const override { return id; }
  void Answer(platform::SignInStatus s) {
    if (s == platform::SignInStatus::Success) id = "player-42";
    auto cb = std::move(pending);
    cb(s);
  }
};

std::vector<std::string>* gPressed = nullptr;
void RecordPress(const ButtonPressedSignal& s) {
  if (gPressed) gPressed->push_back(s.buttonName);
}
std::vector<std::string>* gChanged = nullptr;
void RecordChange(const SettingChangedSignal& s) {
  if (gChanged) gChanged->push_back(s.key);
}

class MenuPopupsTest : public testing::MenuFixture {
 protected:
  void SetUp() override {
    MenuFixture::SetUp();
    auto popups = PopupSystemJob::CommonPopups();
    popups.push_back([](engine::Node* parent) -> Popup* { return SettingPopup::Build(parent); });
    PopupSystemJob job(PopupConfig{}, popups);
    job.Start();
    system = job.System();
    deployment.supportEmail = "help@example.org";
    deployment.website = "https://example.org/games";
    deployment.shareLink = "https://example.org/tessel";
    base::Locator<DeploymentSettings>::Set(&deployment);
    base::Locator<platform::IGamesSignIn>::Set(&signIn);
    gPressed = &pressed;
    buttonPressed = SignalHub::Bind<ButtonPressedSignal>(&RecordPress);
    gChanged = &changed;
    settingChanged = SignalHub::Bind<SettingChangedSignal>(&RecordChange);
    platform::Url::ClearOpened();
    platform::Share::ClearRequests();
    system->Show<SettingPopup>();
    Settle();
    popup = dynamic_cast<SettingPopup*>(system->Top());
    ASSERT_NE(popup, nullptr);
  }
  void TearDown() override {
    gPressed = nullptr;
    gChanged = nullptr;
    base::Locator<platform::IGamesSignIn>::Reset();
    base::Locator<DeploymentSettings>::Reset();
    base::Locator<PopupSystem>::Reset();
    MenuFixture::TearDown();
  }
  void Settle() {
    app.Step();
    for (int i = 0; i < 600 && system->IsAnimating(); ++i) app.Step();
  }
  void Click(Popup* p, const std::string& name) {
    engine::Node* n = p->Node()->FindDeep(name);
    ASSERT_NE(n, nullptr) << name;
    n->GetComponent<engine::ui::Button>()->Click();
    Settle();
  }
  std::string Label(const std::string& button) {
    return popup->Node()->FindDeep(button)->GetComponentInChildren<engine::ui::Text>(true)->GetText();
  }
  // The record as the next start would read it.
  UserSettingData Reloaded() {
    DataSystem fresh(root);
    fresh.Load();
    return fresh.Get<UserSettingData>();
  }

  PopupSystem* system = nullptr;
  SettingPopup* popup = nullptr;
  DeploymentSettings deployment;
  FakeSignIn signIn;
  std::vector<std::string> pressed;
  std::vector<std::string> changed;
  base::Connection buttonPressed;
  base::Connection settingChanged;
};

TEST_F(MenuPopupsTest, SwitchesFlipSaveAndAnnounce) {
  EXPECT_EQ(Label("btn_sound"), "Sound On");
  EXPECT_EQ(Label("btn_music"), "Music On");
  EXPECT_EQ(Label("btn_vibration"), "Vibration On");
  EXPECT_EQ(popup->Node()->FindDeep("txt_version")->GetComponent<engine::ui::Text>()->GetText(),
            platform::AppInfo::VersionText() + " (" + std::to_string(platform::AppInfo::BuildNumber()) + ")");

  int saves = 0;
  base::Connection onSave = Settings().OnDataChanged.Connect(base::Delegate<void()>(&saves, [&saves] { ++saves; }));
  Click(popup, "btn_sound");
  EXPECT_FALSE(Settings().enableSound);
  EXPECT_EQ(Label("btn_sound"), "Sound Off");
  Click(popup, "btn_music");
  EXPECT_FALSE(Settings().enableMusic);
  EXPECT_EQ(Label("btn_music"), "Music Off");
  Click(popup, "btn_vibration");
  EXPECT_EQ(Label("btn_vibration"), "Vibration Off");
  EXPECT_EQ(saves, 3) << "each switch saves with change notification";
  // Audio follows these (its job listens); the popup only announces.
  EXPECT_EQ(changed, (std::vector<std::string>{"enableSound", "enableMusic", "enableVibration"}));

  const UserSettingData saved = Reloaded();
  EXPECT_FALSE(saved.enableSound);
  EXPECT_FALSE(saved.enableMusic);
  EXPECT_FALSE(saved.enableVibration);
  EXPECT_EQ(pressed, (std::vector<std::string>{"setting_btn_sound", "setting_btn_music", "setting_btn_vibration"}));

  Click(popup, "btn_sound");
  EXPECT_TRUE(Reloaded().enableSound);
  // The handlers by name take the same path as the buttons.
  popup->MusicButtonPressed();
  EXPECT_TRUE(Settings().enableMusic);
  EXPECT_EQ(Label("btn_music"), "Music On");
  EXPECT_EQ(changed.back(), "enableMusic");
  EXPECT_EQ(Label("btn_sound"), "Sound On");
}

TEST_F(MenuPopupsTest, ClearingForgetsSolvedLevelsAndKeepsTheRest) {
  Inventory().AddCompletedLevel("small-1");
  Inventory().AddCompletedLevel("big-2");
  Inventory().hint = 9;
  Inventory().milestones = {1, 2};
  Inventory().shownTutorialIds = {"tut"};
  Inventory().dailyRewardDay = 3;
  Inventory().Save();
  int changes = 0;
  Inventory().OnDataChanged.Add(base::Delegate<void()>(&changes, [&changes] { ++changes; }));

  Click(popup, "btn_clear_data");
  auto* confirm = dynamic_cast<ConfirmPopup*>(system->Top());
  ASSERT_NE(confirm, nullptr);
  EXPECT_EQ(confirm->Node()->FindDeep("txt_message")->GetComponent<engine::ui::Text>()->GetText(),
            SettingPopup::ClearDataMessage(false));
  EXPECT_EQ(Inventory().completedLevelIds.size(), 2u) << "nothing is cleared before the answer";

  Click(confirm, "btn_yes");
  app.StepSeconds(0.5);
  EXPECT_EQ(system->StackCount(), 0u);
  EXPECT_TRUE(Inventory().completedLevelIds.empty());
  EXPECT_EQ(Inventory().hint, 9);
  EXPECT_EQ(Inventory().milestones, (std::vector<int>{1, 2}));
  EXPECT_EQ(Inventory().shownTutorialIds, (std::vector<std::string>{"tut"}));
  EXPECT_EQ(Inventory().dailyRewardDay, 3);
  EXPECT_GE(changes, 1);
  DataSystem fresh(root);
  fresh.Load();
  EXPECT_TRUE(fresh.Get<UserInventoryData>().completedLevelIds.empty());
}

TEST_F(MenuPopupsTest, ClearQuestionMentionsTheCloudOnlyWhileSyncing) {
  EXPECT_EQ(SettingPopup::ClearDataMessage(false),
            "Are you sure you want to delete your saved progress?\n\nThis action can not be undone.\n");
  EXPECT_EQ(SettingPopup::ClearDataMessage(true),
            "Are you sure you want to delete your saved progress?\n\nThis also clear your saved data on cloud.\n\n"
            "This action can not be undone.\n");
  Settings().cloudSyncState = CloudSyncState::Syncing;
  Click(popup, "btn_clear_data");
  auto* confirm = dynamic_cast<ConfirmPopup*>(system->Top());
  ASSERT_NE(confirm, nullptr);
  EXPECT_EQ(confirm->Node()->FindDeep("txt_message")->GetComponent<engine::ui::Text>()->GetText(),
            SettingPopup::ClearDataMessage(true));
  Click(confirm, "btn_no");
  EXPECT_EQ(system->Top(), popup);
}

TEST_F(MenuPopupsTest, SignInStoresThePlayerOrNamesTheFailure) {
  Click(popup, "btn_signin");
  ASSERT_TRUE(signIn.pending);
  signIn.Answer(platform::SignInStatus::Canceled);
  Settle();
  EXPECT_FALSE(Settings().userStoreId.has_value());
  Popup* notice = system->Top();
  ASSERT_NE(dynamic_cast<NoticePopup*>(notice), nullptr);
  EXPECT_EQ(notice->Node()->FindDeep("txt_message")->GetComponent<engine::ui::Text>()->GetText(),
            "Google Play Services Login Failed (status: Canceled)");
  Click(notice, "btn_ok");

  Click(popup, "btn_signin");
  signIn.Answer(platform::SignInStatus::Success);
  Settle();
  EXPECT_EQ(Reloaded().userStoreId.value_or(""), "player-42");
  EXPECT_EQ(system->Top()->Node()->FindDeep("txt_message")->GetComponent<engine::ui::Text>()->GetText(),
            "Google Play Services Login Success, your data will be saved on cloud)");
}

TEST_F(MenuPopupsTest, LinksGoToTheDeploymentsPages) {
  data->Get<RemoteConfigData>().rate.rateAndroidUrl = "https://store.example/rate";
  data->Get<RemoteConfigData>().rate.rateIOSUrl = "https://store.example/rate";
  Click(popup, "btn_support");
  Click(popup, "btn_more_games");
  Click(popup, "btn_rate");
  Click(popup, "btn_share");
  const auto opened = platform::Url::Opened();
  ASSERT_EQ(opened.size(), 3u);
  EXPECT_EQ(opened[0], "mailto:?to=help@example.org&subject=%5BTesselPuzzle%20" + platform::AppInfo::VersionText() + "(" +
                           std::to_string(platform::AppInfo::BuildNumber()) + ")%5D%20Support");
  EXPECT_EQ(opened[1], "https://example.org/games");
  EXPECT_EQ(opened[2], "https://store.example/rate");
  const auto shares = platform::Share::Requests();
  ASSERT_EQ(shares.size(), 1u);
  EXPECT_EQ(shares[0].text, "Check out this awesome new game! Tessel https://example.org/tessel");
}

TEST_F(MenuPopupsTest, PromotionTileAsksThenOpensTheStorePage) {
  Click(popup, "btn_close");
  EXPECT_EQ(system->StackCount(), 0u);
  CrossPromoTopicUI* tile = CrossPromoTopicUI::Create(engine::SceneManager::FindNode("screen"), "other_game");
  CrossPromoConfig config;
  config.id = "other_game";
  config.enabled = true;
  config.name = "Other Game";
  config.info = "By the same makers";
  config.content = "Try our other game?";
  config.androidStoreUrl = "https://store.example/android";
  config.iOSStoreUrl = "https://store.example/ios";
  tile->Setup(config);
  EXPECT_TRUE(tile->Node()->Find("txt_info")->ActiveSelf());
  tile->OnSelected();
  Settle();
  auto* confirm = dynamic_cast<ConfirmPopup*>(system->Top());
  ASSERT_NE(confirm, nullptr);
  auto text = [confirm](const char* name) {
    return confirm->Node()->FindDeep(name)->GetComponent<engine::ui::Text>()->GetText();
  };
  EXPECT_EQ(text("txt_message"), "Try our other game?");
  EXPECT_EQ(text("txt_yes"), "Open Store");
  EXPECT_EQ(text("txt_no"), "Later");
  EXPECT_TRUE(platform::Url::Opened().empty());
  Click(confirm, "btn_yes");
  EXPECT_EQ(platform::Url::Opened(), std::vector<std::string>{platform::AppInfo::IsIOS() ? "https://store.example/ios"
                                                                                         : "https://store.example/android"});
}

}  // namespace
}  // namespace game
