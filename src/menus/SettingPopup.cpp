#include "menus/SettingPopup.h"

#include "base/Locator.h"
#include "base/Log.h"
#include "game/Signals.h"
#include "data/DataSystem.h"
#include "records/RemoteConfigData.h"
#include "records/UserInventoryData.h"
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
#include "popups/PopupSystem.h"
#include "services/DeploymentSettings.h"
#include "services/audio/IAudioSystem.h"
#include "services/cloud/UploadUserDataJob.h"
#include "style/Style.h"

namespace game {
namespace {

constexpr engine::Color kOn = style::kPrimary;
constexpr engine::Color kOff = style::kSecondary;
constexpr engine::Color kDanger{0.82f, 0.25f, 0.25f, 1};
constexpr engine::Vec2 kPanel{920, 1560};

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
void Pressed(const char* name) { SignalHub::Emit(ButtonPressedSignal{name}); }

engine::ui::Button* Button(engine::Node* panel, const std::string& name, const std::string& label, engine::Color color,
                           engine::Vec2 size, engine::Vec2 pos) {
  auto* b = style::MakeButton(panel, name, "txt_" + name.substr(4), label, color, size);
  b->Node()->Rect().anchoredPosition = pos;
  return b;
}

engine::ui::Text* Label(engine::ui::Button* b) { return b->Node()->GetComponentInChildren<engine::ui::Text>(true); }

void Bind(engine::Node* root, const char* name, SettingPopup* popup, void (SettingPopup::*action)()) {
  engine::Node* node = root->FindDeep(name);
  auto* button = node ? node->GetComponent<engine::ui::Button>() : nullptr;
  if (!button) {
    base::Log::Error("[Popup] missing button {0} in {1}", name, root->Name());
    return;
  }
  button->onClick.RemoveAllListeners();
  button->onClick.AddListener([popup, action] { (popup->*action)(); });
}

const char* OnOff(bool on) { return on ? "On" : "Off"; }

}  // namespace

SettingPopup* SettingPopup::Build(engine::Node* parent) {
  auto* root = style::MakeRoot("SettingPopup", parent);
  auto* panel = style::MakePanel(root, kPanel);
  auto* title = style::MakeText(panel, "txt_title", "Settings", 80);
  title->bold = true;
  title->Node()->Rect().sizeDelta = {700, 110};
  title->Node()->Rect().anchoredPosition = {0, kPanel.y * 0.5f - 90};

  const engine::Vec2 wide{760, 120};
  const engine::Vec2 half{370, 120};
  float y = kPanel.y * 0.5f - 240;
  Button(panel, "btn_sound", "Sound On", kOn, wide, {0, y});
  Button(panel, "btn_music", "Music On", kOn, wide, {0, y -= 150});
  Button(panel, "btn_vibration", "Vibration On", kOn, wide, {0, y -= 150});
  Button(panel, "btn_signin", "Sign In", style::kPrimary, wide, {0, y -= 190});
  Button(panel, "btn_support", "Support", style::kSecondary, half, {-195, y -= 150});
  Button(panel, "btn_more_games", "More Games", style::kSecondary, half, {195, y});
  Button(panel, "btn_share", "Share", style::kSecondary, half, {-195, y -= 150});
  Button(panel, "btn_rate", "Rate Us", style::kSecondary, half, {195, y});
  Button(panel, "btn_clear_data", "Clear Progress", kDanger, wide, {0, y -= 190});
  Button(panel, "btn_close", "Close", style::kPrimary, {440, 120}, {0, y -= 170});
  auto* version = style::MakeText(panel, "txt_version", "", 36, style::kSecondary);
  version->Node()->Rect().sizeDelta = {700, 50};
  version->Node()->Rect().anchoredPosition = {0, -kPanel.y * 0.5f + 50};
  return root->AddComponent<SettingPopup>();
}

void SettingPopup::FindParts() {
  engine::Node* root = Node();
  auto text = [root](const char* name) -> engine::ui::Text* {
    engine::Node* n = root->FindDeep(name);
    auto* b = n ? n->GetComponent<engine::ui::Button>() : nullptr;
    return b ? Label(b) : nullptr;
  };
  _textSound = text("btn_sound");
  _textMusic = text("btn_music");
  _textVibration = text("btn_vibration");
  if (engine::Node* v = root->FindDeep("txt_version")) _textGameVersion = v->GetComponent<engine::ui::Text>();
  if (engine::Node* s = root->FindDeep("btn_signin")) _buttonPlayService = s->GetComponent<engine::ui::Button>();
}

void SettingPopup::Awake() {
  FindParts();
  engine::Node* root = Node();
  Bind(root, "btn_sound", this, &SettingPopup::SoundButtonPressed);
  Bind(root, "btn_music", this, &SettingPopup::MusicButtonPressed);
  Bind(root, "btn_vibration", this, &SettingPopup::VibrationButtonPressed);
  Bind(root, "btn_signin", this, &SettingPopup::ManualSigninPressed);
  Bind(root, "btn_support", this, &SettingPopup::SupportButtonPressed);
  Bind(root, "btn_more_games", this, &SettingPopup::MoreGamesButtonPressed);
  Bind(root, "btn_share", this, &SettingPopup::ShareButtonPressed);
  Bind(root, "btn_rate", this, &SettingPopup::RateUsButtonPressed);
  Bind(root, "btn_clear_data", this, &SettingPopup::OnClearData);
  Bind(root, "btn_close", this, &SettingPopup::Hide);
}

void SettingPopup::OnWillShow() {
  // The popup system calls this before the instance is first active, so before Awake.
  FindParts();
  if (_textGameVersion) {
    _textGameVersion->SetText(platform::AppInfo::VersionText() + " (" + std::to_string(platform::AppInfo::BuildNumber()) + ")");
  }
  RefreshTexts();
}

void SettingPopup::RefreshTexts() {
  const UserSettingData* s = Settings();
  const UserSettingData defaults;
  if (!s) s = &defaults;
  auto show = [](engine::ui::Text* text, const char* what, bool on) {
    if (!text) return;
    text->SetText(std::string(what) + " " + OnOff(on));
    if (auto* img = text->Node()->Parent()->GetComponent<engine::Image>()) img->color = on ? kOn : kOff;
  };
  show(_textSound, "Sound", s->enableSound);
  show(_textMusic, "Music", s->enableMusic);
  show(_textVibration, "Vibration", s->enableVibration);
}

void SettingPopup::SoundButtonPressed() {
  Pressed("setting_btn_sound");
  UserSettingData* s = Settings();
  if (!s) return;
  s->enableSound = !s->enableSound;
  if (auto* audio = base::Locator<IAudioSystem>::Instance()) audio->SetEnableSound(s->enableSound);
  s->Save();
  RefreshTexts();
}

void SettingPopup::MusicButtonPressed() {
  Pressed("setting_btn_music");
  UserSettingData* s = Settings();
  if (!s) return;
  s->enableMusic = !s->enableMusic;
  if (auto* audio = base::Locator<IAudioSystem>::Instance()) audio->SetEnableMusic(s->enableMusic);
  s->Save();
  RefreshTexts();
}

void SettingPopup::VibrationButtonPressed() {
  Pressed("setting_btn_vibration");
  UserSettingData* s = Settings();
  if (!s) return;
  s->enableVibration = !s->enableVibration;
  s->Save();
  RefreshTexts();
}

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
