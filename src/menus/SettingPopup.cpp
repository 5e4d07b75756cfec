#include "menus/SettingPopup.h"

#include "base/Locator.h"
#include "base/Log.h"
#include "game/Signals.h"
#include "data/DataSystem.h"
#include "records/RemoteConfigData.h"
#include "records/UserInventoryData.h"
#include "data/SettingsTable.h"
#include "data/UserSettingData.h"
#include "engine/Image.h"
#include "engine/Node.h"
#include "engine/Scene.h"
#include "engine/ui/Button.h"
#include "engine/ui/Text.h"
#include "platform/AppInfo.h"
#include "platform/Share.h"
#include "platform/SignIn.h"
#include "platform/Url.h"
#include "popups/ConfirmPopup.h"
#include "popups/FadeScreen.h"
#include "popups/PopupParts.h"
#include "popups/PopupSystem.h"
#include "services/DeploymentSettings.h"
#include "services/cloud/UploadUserDataJob.h"
#include "style/Style.h"

namespace game {

namespace parts = popup_parts;

namespace {

constexpr engine::Vec2 kPanel{920, 1560};  // with three switches; each more adds a step
constexpr float kSwitchStep = 150;
constexpr int kSwitchesInBasePanel = 3;

UserSettingData* Settings() {
  auto* data = base::Locator<DataSystem>::Instance();
  return data ? &data->Get<UserSettingData>() : nullptr;
}

const DeploymentSettings& Deployment() {
  static const DeploymentSettings kNone;
  const auto* s = base::Locator<DeploymentSettings>::Instance();
  return s ? *s : kNone;
}

void Notice(const std::string& text) {
  if (auto* popups = base::Locator<PopupSystem>::Instance()) popups->Show<NoticePopup>().data = text;
}

// Each settings button also announces its press (click sound, analytics).
void Pressed(const std::string& name) { SignalHub::Emit(ButtonPressedSignal{name}); }

engine::ui::Button* Button(engine::Node* panel, const std::string& name, const std::string& label, engine::Color color,
                           engine::Vec2 size, engine::Vec2 pos) {
  auto* b = style::MakeButton(panel, name, "txt_" + name.substr(4), label, color, size);
  b->Node()->Rect().anchoredPosition = pos;
  return b;
}

std::string SwitchText(const SettingEntry& entry, bool on) { return entry.label + " " + entry.ValueText(on); }

}  // namespace

SettingPopup* SettingPopup::Build(engine::Node* parent) {
  const std::vector<const SettingEntry*> switches = SettingsTable::RowsOf(kMenuPopup);
  const int extra = static_cast<int>(switches.size()) - kSwitchesInBasePanel;
  const float height = kPanel.y + kSwitchStep * static_cast<float>(extra);
  const float top = height * 0.5f;
  auto* root = style::MakeRoot("SettingPopup", parent);
  auto* panel = style::MakePanel(root, {kPanel.x, height});
  auto* title = style::MakeText(panel, "txt_title", "Settings", 80);
  title->bold = true;
  title->Node()->Rect().sizeDelta = {700, 110};
  title->Node()->Rect().anchoredPosition = {0, top - 90};

  Parts made;
  const engine::Vec2 wide{760, 120};
  const engine::Vec2 half{370, 120};
  float y = top - 240 + kSwitchStep;
  for (const SettingEntry* entry : switches) {
    engine::ui::Button* b = Button(panel, "btn_" + entry->name, SwitchText(*entry, true), style::kSwitchOn, wide,
                                   {0, y -= kSwitchStep});
    made.switches.push_back({entry, b, parts::LabelOf(b), b->Node()->GetComponent<engine::Image>()});
  }
  made.playService = Button(panel, "btn_signin", "Sign In", style::kPrimary, wide, {0, y -= 190});
  made.support = Button(panel, "btn_support", "Support", style::kSecondary, half, {-195, y -= 150});
  made.moreGames = Button(panel, "btn_more_games", "More Games", style::kSecondary, half, {195, y});
  made.share = Button(panel, "btn_share", "Share", style::kSecondary, half, {-195, y -= 150});
  made.rate = Button(panel, "btn_rate", "Rate Us", style::kSecondary, half, {195, y});
  made.clearData = Button(panel, "btn_clear_data", "Clear Progress", style::kDanger, wide, {0, y -= 190});
  made.close = Button(panel, "btn_close", "Close", style::kPrimary, {440, 120}, {0, y -= 170});
  made.gameVersion = style::MakeText(panel, "txt_version", "", 36, style::kSecondary);
  made.gameVersion->Node()->Rect().sizeDelta = {700, 50};
  made.gameVersion->Node()->Rect().anchoredPosition = {0, -top + 50};
  return root->AddComponent<SettingPopup>(std::move(made));
}

void SettingPopup::OnCloned(const engine::CloneMap& map) {
  parts::Remap(map, _parts.playService, _parts.support, _parts.moreGames, _parts.share, _parts.rate, _parts.clearData,
               _parts.close, _parts.gameVersion);
  for (SwitchButton& s : _parts.switches) parts::Remap(map, s.button, s.text, s.image);
}

void SettingPopup::Awake() {
  for (const SwitchButton& s : _parts.switches) {
    const SettingEntry* entry = s.entry;
    parts::Bind(s.button, [this, entry] { OnSwitchPressed(*entry); });
  }
  parts::Bind(_parts.playService, [this] { ManualSigninPressed(); });
  parts::Bind(_parts.support, [this] { SupportButtonPressed(); });
  parts::Bind(_parts.moreGames, [this] { MoreGamesButtonPressed(); });
  parts::Bind(_parts.share, [this] { ShareButtonPressed(); });
  parts::Bind(_parts.rate, [this] { RateUsButtonPressed(); });
  parts::Bind(_parts.clearData, [this] { OnClearData(); });
  parts::Bind(_parts.close, [this] { Hide(); });
}

void SettingPopup::OnWillShow() {
  const std::string build = std::to_string(platform::AppInfo::BuildNumber());
  _parts.gameVersion->SetText(platform::AppInfo::VersionText() + " (" + build + ")");
  RefreshTexts();
}

void SettingPopup::RefreshTexts() {
  const UserSettingData* s = Settings();
  const UserSettingData defaults;
  if (!s) s = &defaults;
  for (const SwitchButton& b : _parts.switches) {
    const bool on = b.entry->Get(*s);
    b.text->SetText(SwitchText(*b.entry, on));
    if (b.image) b.image->color = on ? style::kSwitchOn : style::kSwitchOff;
  }
}

void SettingPopup::OnSwitchPressed(const SettingEntry& entry) {
  Pressed("setting_btn_" + entry.name);
  UserSettingData* s = Settings();
  if (!s) return;
  settings::Toggle(*s, entry);  // audio follows the signal
  RefreshTexts();
}

void SettingPopup::PressKey(std::string_view key) {
  if (const SettingEntry* entry = SettingsTable::Find(key)) OnSwitchPressed(*entry);
}

void SettingPopup::SoundButtonPressed() { PressKey(setting_keys::kEnableSound); }
void SettingPopup::MusicButtonPressed() { PressKey(setting_keys::kEnableMusic); }
void SettingPopup::VibrationButtonPressed() { PressKey(setting_keys::kEnableVibration); }

void SettingPopup::ManualSigninPressed() {
  Pressed("setting_btn_signin");
  auto* signIn = base::Locator<platform::IGamesSignIn>::Instance();
  auto failed = [](platform::SignInStatus status) {
    const std::string name = platform::SignInStatusName(status);
    base::Log::Warning("[PlayService] Login failed: {0}", name);
    Notice("Google Play Services Login Failed (status: " + name + ")");
  };
  if (!signIn) {
    failed(platform::SignInStatus::InternalError);
    return;
  }
  // The answer comes later; the popup may be closed (and pooled) by then, so nothing of it is used.
  signIn->SignInInteractively([failed](platform::SignInStatus status) {
    auto* service = base::Locator<platform::IGamesSignIn>::Instance();
    if (status != platform::SignInStatus::Success || !service) {
      failed(status);
      return;
    }
    const std::string id = service->PlayerId();
    if (UserSettingData* s = Settings()) {
      s->userStoreId = id;
      s->Save();
    }
    base::Log::Info("[PlayService] Login success: {0}", id);
    Notice("Google Play Services Login Success, your data will be saved on cloud)");
  });
}

std::string SettingPopup::SupportMailLink() {
  return "mailto:?to=" + Deployment().supportEmail + "&subject=%5BTesselPuzzle%20" + platform::AppInfo::VersionText() +
         "(" + std::to_string(platform::AppInfo::BuildNumber()) + ")%5D%20Support";
}

void SettingPopup::SupportButtonPressed() {
  Pressed("setting_btn_support");
  platform::Url::Open(SupportMailLink());
}

void SettingPopup::MoreGamesButtonPressed() {
  Pressed("setting_btn_more_games");
  const std::string& site = Deployment().website;
  if (site.empty()) {
    base::Log::Warning("[Settings] no web site configured");
    return;
  }
  platform::Url::Open(site);
}

void SettingPopup::ShareButtonPressed() {
  Pressed("setting_btn_share");
  // The desktop share stand-in has no chooser title or subject; the text is what other apps get.
  platform::Share::ShareText("Check out this awesome new game! Tessel " + Deployment().shareLink);
}

void SettingPopup::RateUsButtonPressed() {
  Pressed("setting_btn_rate");
  auto* data = base::Locator<DataSystem>::Instance();
  const bool android = platform::AppInfo::IsAndroid();
  const std::string url = data ? data->Get<RemoteConfigData>().rate.RateUrl(android) : RateConfig().RateUrl(android);
  if (url.empty()) {
    base::Log::Warning("[Settings] no rating page configured");
    return;
  }
  platform::Url::Open(url);
}

std::string SettingPopup::ClearDataMessage(bool cloudSyncing) {
  std::string m = "Are you sure you want to delete your saved progress?\n\n";
  if (cloudSyncing) m += "This also clear your saved data on cloud.\n\n";
  m += "This action can not be undone.\n";
  return m;
}

void SettingPopup::OnClearData() {
  Pressed("setting_btn_clear_data");
  auto* popups = base::Locator<PopupSystem>::Instance();
  if (!popups) return;
  const UserSettingData* s = Settings();
  ConfirmPopup::Data data;
  data.message = ClearDataMessage(s && s->cloudSyncState == CloudSyncState::Syncing);
  data.yesString = "Yes";
  data.noString = std::string("No");
  data.onYes = [] { ClearProgress(); };
  popups->Show<ConfirmPopup>().data = data;
}

void SettingPopup::ClearProgress() {
  if (auto* popups = base::Locator<PopupSystem>::Instance()) popups->PopTo(0);
  auto* data = base::Locator<DataSystem>::Instance();
  if (!data) return;
  auto& inventory = data->Get<UserInventoryData>();
  // Only the solved levels go; hints, milestones, tutorials seen and the daily reward stay.
  inventory.completedLevelIds.clear();
  inventory.Save(true);
  base::Log::Info("[Settings] progress cleared");
  UploadUserDataJob::StartDetached(true);
  auto reload = [] { engine::SceneManager::Load("MainMenu"); };
  if (auto* fade = base::Locator<FadeScreen>::Instance()) {
    fade->FadeIn(reload, FadeScreen::kDefaultSeconds);
  } else {
    reload();
  }
}

}  // namespace game
