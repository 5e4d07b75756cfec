/*
 * Lays out the settings popup and carries out what its buttons ask for. Build sizes the panel from
 * the settings table, Awake ties the buttons to their handlers, and RefreshTexts and
 * RefreshAccount redraw the popup from the stored settings and the sign-in state. Account requests
 * answer later through callbacks: _busy disables the account buttons during a link, redeem,
 * sign-out or delete request, and _shown lets an answer touch the widgets just during the showing
 * that asked. Storing the id, syncing a linked device and clearing progress do not depend on the
 * popup still being open.
 */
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
#include "engine/ui/TextField.h"
#include "platform/AppInfo.h"
#include "platform/Share.h"
#include "platform/SignIn.h"
#include "platform/Url.h"
#include "popups/ConfirmPopup.h"
#include "popups/FadeScreen.h"
#include "popups/PopupParts.h"
#include "popups/PopupSystem.h"
#include "services/DeploymentSettings.h"
#include "services/cloud/SyncUserDataJob.h"
#include "services/cloud/UploadUserDataJob.h"
#include "services/cloud/UserDataProtocol.h"
#include "style/Parts.h"
#include "style/Style.h"

namespace game {

namespace parts = popup_parts;

namespace {

constexpr engine::Vec2 kPanel{920, 1710};  // with three switches; each more adds a step
constexpr float kSwitchStep = 150;
constexpr int kSwitchesInBasePanel = 3;

// Points at the live record inside the data system, or is null when no data system is registered.
// Changes made through it need a Save to be kept.
UserSettingData* Settings() {
  auto* data = base::Locator<DataSystem>::Instance();
  return data ? &data->Get<UserSettingData>() : nullptr;
}

// Without registered settings this answers a default record, so callers read its fields with no
// null test of their own.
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
                           engine::Vec2 size, engine::Vec2 pos, std::string labelName = {}) {
  // The label takes the button's name with its first four characters swapped: "btn_share" gives
  // "txt_share". A name shorter than four characters would make substr throw.
  if (labelName.empty()) labelName = "txt_" + name.substr(4);
  auto* b = style::MakeButton(panel, name, labelName, label, color, size);
  b->Node()->Rect().anchoredPosition = pos;
  return b;
}

std::string SwitchText(const SettingEntry& entry, bool on) { return entry.label + " " + entry.ValueText(on); }

// Counted without the dash that is shown in the middle. The input field's limit, the check before
// redeeming and the split in LinkCodeText all use it.
constexpr std::size_t kLinkCodeLength = 8;

platform::IGamesSignIn* GamesSignIn() { return base::Locator<platform::IGamesSignIn>::Instance(); }
platform::ITesselAccount* TesselAccount() { return base::Locator<platform::ITesselAccount>::Instance(); }

std::string ServiceName() {
  const platform::IGamesSignIn* signIn = GamesSignIn();
  return signIn ? signIn->ServiceName() : std::string("Google Play Services");
}

// Who the cloud jobs sync as: the stored id, else the one the sign-in has now.
std::string SignedInId() {
  // The stored id wins over the sign-in's own. RefreshAccount reads an empty result as signed out,
  // so that state needs both sources to be empty.
  const UserSettingData* s = Settings();
  std::string id = s ? s->userStoreId.value_or("") : std::string();
  if (id.empty()) {
    if (const platform::IGamesSignIn* signIn = GamesSignIn()) id = signIn->PlayerId();
  }
  return id;
}

void StoreId(const std::string& id) {
  UserSettingData* s = Settings();
  if (!s) return;
  // No id is kept as an unset value, not as an empty string. The record is saved at once, because
  // the jobs that follow read the id from it.
  if (id.empty()) {
    s->userStoreId.reset();
  } else {
    s->userStoreId = id;
  }
  s->Save();
}

// The sync after a code was entered, kept past the popup (it merges while the player goes on).
std::unique_ptr<SyncUserDataJob>& LinkSync() {
  // Handed out by reference so that SyncLinkedDevice can put a new job in the same slot.
  static std::unique_ptr<SyncUserDataJob> job;
  return job;
}

void SyncLinkedDevice() {
  auto& job = LinkSync();
  // Assigning a new job destroys the old one, so the old one must be complete and have no running
  // jobs left. A request that comes earlier is dropped, and the sync under way goes on.
  if (job && (!job->IsComplete() || job->RunningJobs() > 0)) return;
  job = std::make_unique<SyncUserDataJob>(false);
  // The callback captures nothing and reports through Notice, so it works with the settings popup
  // long closed. The cast holds because this delegate is added to a SyncUserDataJob and nothing
  // else.
  job->OnCompleted.Add(base::Delegate<void(core::Job&)>(+[](core::Job& done) {
    const bool merged = static_cast<SyncUserDataJob&>(done).MergedCloudCopy();
    base::Log::Info("[Settings] Linked device synced: {0}", merged ? "merged the cloud copy" : "no cloud copy yet");
    Notice(merged ? "Your progress from the other device is here."
                  : "This device is linked. Nothing was saved in the cloud yet.");
  }));
  job->Start();
}

}  // namespace

SettingPopup* SettingPopup::Build(engine::Node* parent) {
  const std::vector<const SettingEntry*> switches = SettingsTable::RowsOf(kMenuPopup);
  // Five rows give extra = 2 and a height of 1710 + 2 * 150 = 2010; fewer than three rows make
  // extra negative and the panel shorter.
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
  // Starts one step too high because each button lowers y before using it. With three switches top
  // is 855 and y starts at 775, so the buttons sit at 625, 475 and 325. From there every row is
  // placed relative to the one above, and since the height grows by the same step, the Close
  // button keeps its distance of 140 from the bottom edge however many switches there are.
  float y = top - 230 + kSwitchStep;
  for (const SettingEntry* entry : switches) {
    engine::ui::Button* b =
        Button(panel, "btn_" + entry->name, SwitchText(*entry, true), style::kSwitchOn, wide, {0, y -= kSwitchStep});
    // The entry pointer is kept for as long as the popup lives, so the table's rows must outlive
    // it.
    made.switches.push_back({entry, b, parts::LabelOf(b), b->Node()->GetComponent<engine::Image>()});
  }
  AccountParts& account = made.account;
  account.state = style::MakeText(panel, "txt_account", "", 40, style::kInk);
  account.state->Node()->Rect().sizeDelta = {760, 60};
  account.state->Node()->Rect().anchoredPosition = {0, y -= 105};
  // Shares its place with the link code button below. RefreshAccount shows this one while signed
  // out and the other while signed in, so the two do not overlap.
  made.playService = Button(panel, "btn_signin", "Sign In", style::kPrimary, half, {-195, y -= 100});
  // Its label is not "txt_link_code": that name is the code's own text below.
  account.linkCode = Button(panel, "btn_link_code", "Move progress to another device", style::kPrimary, half, {-195, y},
                            "txt_link_code_label");
  account.enterCode =
      Button(panel, "btn_enter_code", "Use a code from another device", style::kPrimary, half, {195, y});
  // The code text and the code row are both centred on this y; RefreshAccount shows one or the
  // other.
  account.linkCodeText = style::MakeText(panel, "txt_link_code", "", 44, style::kInk);
  account.linkCodeText->Node()->Rect().sizeDelta = {760, 100};
  account.linkCodeText->Node()->Rect().anchoredPosition = {0, y -= 120};
  account.codeRow = engine::Node::Create("code_row", panel);
  account.codeRow->Rect().sizeDelta = {760, 110};
  account.codeRow->Rect().anchoredPosition = {0, y};
  auto* field = engine::Node::Create("input_link_code", account.codeRow);
  field->Rect().sizeDelta = {500, 110};
  field->Rect().anchoredPosition = {-130, 0};
  auto* fieldBack = field->AddComponent<engine::Image>(style::RoundedSprite(), style::kSettingRow);
  fieldBack->type = engine::Image::Type::Sliced;
  auto* fieldText = style::MakeText(field, "txt_input_link_code", "", 52, style::kInk);
  fieldText->Node()->Rect().Stretch();
  account.codeField = field->AddComponent<engine::ui::TextField>(fieldText);
  account.codeField->placeholder = "ABCD-EFGH";
  account.codeField->maxLength = kLinkCodeLength;
  // The code's alphabet is letters and digits; dashes and spaces a player copies along are dropped.
  account.codeField->accept = [](char32_t c) {
    return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
  };
  account.codeField->transform = [](char32_t c) { return c >= 'a' && c <= 'z' ? c - 'a' + 'A' : c; };
  account.useCode = Button(account.codeRow, "btn_use_code", "OK", style::kPrimary, {240, 110}, {260, 0});
  account.signOut = Button(panel, "btn_sign_out", "Sign out", style::kSecondary, half, {-195, y -= 120});
  account.deleteAccount = Button(panel, "btn_delete_account", "Delete account", style::kDanger, half, {195, y});
  made.support = Button(panel, "btn_support", "Support", style::kSecondary, half, {-195, y -= 145});
  made.moreGames = Button(panel, "btn_more_games", "More Games", style::kSecondary, half, {195, y});
  made.share = Button(panel, "btn_share", "Share", style::kSecondary, half, {-195, y -= 140});
  made.rate = Button(panel, "btn_rate", "Rate Us", style::kSecondary, half, {195, y});
  made.clearData = Button(panel, "btn_clear_data", "Clear Progress", style::kDanger, wide, {0, y -= 160});
  made.close = Button(panel, "btn_close", "Close", style::kPrimary, {440, 120}, {0, y -= 150});
  made.gameVersion = style::MakeText(panel, "txt_version", "", 36, style::kSecondary);
  made.gameVersion->Node()->Rect().sizeDelta = {700, 50};
  // Measured from the bottom edge, not from y, so it stays in the margin under the Close button.
  made.gameVersion->Node()->Rect().anchoredPosition = {0, -top + 45};
  return root->AddComponent<SettingPopup>(std::move(made));
}

// A cloned popup starts with pointers to the original's widgets; these are exchanged for the
// clone's own. A switch's entry is left alone because it points at table data, not at a node, and
// original and clone can share it. A widget field added to the parts has to be remapped here as
// well, or the clone would change the original.
void SettingPopup::OnCloned(const engine::CloneMap& map) {
  parts::Remap(map, _parts.playService, _parts.support, _parts.moreGames, _parts.share, _parts.rate, _parts.clearData,
               _parts.close, _parts.gameVersion);
  for (SwitchButton& s : _parts.switches) parts::Remap(map, s.button, s.text, s.image);
  style::RemapParts(_parts.account, map);
}

std::vector<std::size_t> SettingPopup::MissingParts() { return style::MissingParts(_parts.account, Node()); }

void SettingPopup::Awake() {
  for (const SwitchButton& s : _parts.switches) {
    const SettingEntry* entry = s.entry;
    // The entry pointer is captured by value, since the loop variable is gone by the time the
    // button is pressed.
    parts::Bind(s.button, [this, entry] { OnSwitchPressed(*entry); });
  }
  parts::Bind(_parts.playService, [this] { ManualSigninPressed(); });
  parts::Bind(_parts.support, [this] { SupportButtonPressed(); });
  parts::Bind(_parts.moreGames, [this] { MoreGamesButtonPressed(); });
  parts::Bind(_parts.share, [this] { ShareButtonPressed(); });
  parts::Bind(_parts.rate, [this] { RateUsButtonPressed(); });
  parts::Bind(_parts.clearData, [this] { OnClearData(); });
  parts::Bind(_parts.close, [this] { Hide(); });
  const AccountParts& account = _parts.account;
  parts::Bind(account.linkCode, [this] { LinkCodePressed(); });
  parts::Bind(account.enterCode, [this] { EnterCodePressed(); });
  parts::Bind(account.useCode, [this] { UseCodePressed(); });
  parts::Bind(account.signOut, [this] { SignOutPressed(); });
  parts::Bind(account.deleteAccount, [this] { DeleteAccountPressed(); });
  if (account.codeField) {
    // Clearing first keeps a listener already on the field from submitting the code a second time.
    // Submitting from the keyboard does the same as the OK button.
    account.codeField->onSubmit.RemoveAllListeners();
    account.codeField->onSubmit.AddListener([this](const std::string&) { UseCodePressed(); });
  }
}

void SettingPopup::OnWillShow() {
  const std::string build = std::to_string(platform::AppInfo::BuildNumber());
  _parts.gameVersion->SetText(platform::AppInfo::VersionText() + " (" + build + ")");
  // A new token for each showing: callbacks hold it weakly, so an answer to an earlier showing
  // finds its own token expired even when the same popup object is on screen again.
  _shown = std::make_shared<bool>(true);
  // An answer that arrived after the last hide was ignored and so never cleared the flag; without
  // this reset the account buttons would stay disabled.
  _busy = false;
  const AccountParts& account = _parts.account;
  if (account.linkCodeText) account.linkCodeText->SetText("");
  // A code typed or shown last time does not carry over to this showing.
  if (account.codeField) account.codeField->SetValue("");
  RefreshTexts();
}

void SettingPopup::OnWillHide() {
  // This is the one strong reference to the token, so dropping it turns every pending WhileShown
  // callback into a no-op.
  _shown.reset();
  if (_parts.account.codeField) _parts.account.codeField->Blur();
}

// Wraps the popup's part of an answer. If the showing that asked is over, nothing runs and `this`
// is not touched; otherwise the flag is cleared, the work done and the account rows redrawn, in
// that order, so the redraw sees both the cleared flag and what the work changed. Anything that
// must happen even with the popup closed belongs in the calling callback, outside this wrapper.
template <class F>
auto SettingPopup::WhileShown(F work) {
  return [this, shown = std::weak_ptr<bool>(_shown), work = std::move(work)](auto&&... args) {
    if (shown.expired()) return;
    _busy = false;
    work(std::forward<decltype(args)>(args)...);
    RefreshAccount();
  };
}

// Redraws the account rows from the current id, the registered services and _busy. It has to be
// called after each change to one of them, since nothing here watches for changes.
void SettingPopup::RefreshAccount() {
  const AccountParts& account = _parts.account;
  const std::string id = SignedInId();
  const bool signedIn = !id.empty();
  const bool tessel = TesselAccount() != nullptr;
  if (account.state) account.state->SetText(AccountStateText(ServiceName(), id));
  if (_parts.playService) _parts.playService->Node()->SetActive(!signedIn);
  // These three need both a Tessel account service and an id. Entering a code needs the service
  // alone, so a device that is not signed in can still be linked.
  for (engine::ui::Button* b : {account.linkCode, account.signOut, account.deleteAccount}) {
    if (b) b->Node()->SetActive(tessel && signedIn);
  }
  if (account.enterCode) account.enterCode->Node()->SetActive(tessel);
  // The code row takes the place of a shown code; it stays open only while asked for.
  const bool entering = tessel && account.codeRow && account.codeRow->ActiveSelf();
  if (account.codeRow) account.codeRow->SetActive(entering);
  if (account.linkCodeText) account.linkCodeText->Node()->SetActive(!entering);
  // During a request the buttons stay visible but take no press. Switches and the other buttons
  // are not affected.
  for (engine::ui::Button* b : {_parts.playService, account.linkCode, account.enterCode, account.useCode,
                                account.signOut, account.deleteAccount}) {
    if (b) b->SetInteractable(!_busy);
  }
}

void SettingPopup::RefreshTexts() {
  const UserSettingData* s = Settings();
  // Declared outside the test below because s may point at it until the loop ends.
  const UserSettingData defaults;
  if (!s) s = &defaults;
  for (const SwitchButton& b : _parts.switches) {
    const bool on = b.entry->Get(*s);
    b.text->SetText(SwitchText(*b.entry, on));
    if (b.image) b.image->color = on ? style::kSwitchOn : style::kSwitchOff;
  }
  RefreshAccount();
}

void SettingPopup::OnSwitchPressed(const SettingEntry& entry) {
  // The press is announced before the settings are looked up, so it is reported even when there is
  // nothing to toggle.
  Pressed("setting_btn_" + entry.name);
  UserSettingData* s = Settings();
  if (!s) return;
  settings::Toggle(*s, entry);  // audio follows the signal
  // Reads the value back from the record, so the label shows what was stored and not what the
  // press was meant to do.
  RefreshTexts();
}

// Takes the same path as a tap on the switch, announcement included; a key the table does not know
// does nothing.
void SettingPopup::PressKey(std::string_view key) {
  if (const SettingEntry* entry = SettingsTable::Find(key)) OnSwitchPressed(*entry);
}

void SettingPopup::SoundButtonPressed() { PressKey(setting_keys::kEnableSound); }
void SettingPopup::MusicButtonPressed() { PressKey(setting_keys::kEnableMusic); }
void SettingPopup::VibrationButtonPressed() { PressKey(setting_keys::kEnableVibration); }

void SettingPopup::ManualSigninPressed() {
  Pressed("setting_btn_signin");
  auto* signIn = GamesSignIn();
  const bool phone = platform::AppInfo::IsAndroid() || platform::AppInfo::IsIOS();
  // Captures no popup, so the notice about a failed sign-in appears even after the settings were
  // closed.
  auto failed = [phone](platform::SignInStatus status) {
    base::Log::Warning("[PlayService] Login failed: {0}", platform::SignInStatusName(status));
    Notice(SignInNotice(ServiceName(), status, phone));
  };
  // With no sign-in service the player still gets an answer, worded as an internal error.
  if (!signIn) {
    failed(platform::SignInStatus::InternalError);
    return;
  }
  // The answer comes later; the popup may be closed (and pooled) by then: only a showing that is
  // still on screen is refreshed.
  auto refresh = WhileShown([] {});
  signIn->SignInInteractively([failed, phone, refresh](platform::SignInStatus status) {
    // Looked up again because the answer comes later, and the service found at the press may no
    // longer be registered.
    auto* service = GamesSignIn();
    if (status != platform::SignInStatus::Success || !service) {
      failed(status);
      return;
    }
    const std::string id = service->PlayerId();
    // The id is stored before the refresh, which reads it back to switch the rows to their
    // signed-in form. It is kept even if the popup has been closed.
    StoreId(id);
    base::Log::Info("[PlayService] Login success: {0}", id);
    Notice(SignInNotice(service->ServiceName(), status, phone));
    refresh();
  });
}

std::string SettingPopup::SignInNotice(const std::string& service, platform::SignInStatus status, bool phone) {
  using S = platform::SignInStatus;
  // On a phone the wording is fixed and the service argument is not used; elsewhere the text
  // starts with the service's name and common failures get a sentence of their own.
  if (phone) {
    if (status == S::Success) return "Google Play Services Login Success, your data will be saved on cloud)";
    return "Google Play Services Login Failed (status: " + std::string(platform::SignInStatusName(status)) + ")";
  }
  switch (status) {
    case S::Success: return service + ": signed in, your progress is saved in the cloud.";
    case S::Canceled: return service + ": sign-in canceled.";
    case S::NetworkError: return service + ": could not sign in, the server can not be reached. Try again later.";
    case S::RateLimited: return service + ": too many sign-ins from here. Try again in a few minutes.";
    default: return service + ": could not sign in (" + platform::SignInStatusName(status) + ").";
  }
}

std::string SettingPopup::AccountStateText(const std::string& service, const std::string& playerId) {
  if (playerId.empty()) return "Not signed in";
  // Only the masked form of the id is put on screen.
  return "Signed in: " + service + " " + cloud::MaskedId(playerId);
}

std::string SettingPopup::LinkCodeText(const std::string& code, std::int64_t validSeconds) {
  // Two halves read out and typed more easily; the dash is not part of the code.
  std::string shown = code.size() == kLinkCodeLength ? code.substr(0, 4) + "-" + code.substr(4) : code;
  std::string text = "Code: " + shown;
  if (validSeconds > 0) {
    // Rounds up, so a code with time left never reads as 0 minutes: 60 seconds give 119 / 60 = 1
    // minute, 61 give 120 / 60 = 2 minutes. Zero or less leaves the validity out.
    const std::int64_t minutes = (validSeconds + 59) / 60;
    text += ", valid for " + std::to_string(minutes) + (minutes == 1 ? " minute" : " minutes");
  }
  return text;
}

std::string SettingPopup::LinkCodeFailure(platform::SignInStatus status) {
  using S = platform::SignInStatus;
  switch (status) {
    case S::RateLimited: return "You asked for codes too often. Please wait a few minutes and try again.";
    case S::NetworkError: return "No code: the server can not be reached. Check your connection and try again.";
    case S::SignInRequired: return "Sign in first, then ask for a code.";
    // LinkCodePressed goes by the empty code and not by the status, so this text also has to serve
    // an answer that carries neither a code nor one of the errors above.
    default: return "No code could be made right now. Please try again later.";
  }
}

std::string SettingPopup::RedeemFailure(platform::SignInStatus status) {
  using S = platform::SignInStatus;
  switch (status) {
    case S::RateLimited: return "Too many tries. Please wait a few minutes and try again.";
    case S::NetworkError: return "The code could not be checked: the server can not be reached. Try again later.";
    // Refusals of the code itself share one text that names the possible causes and the way out, a
    // new code.
    default:
      return "That code did not work: it may be mistyped, used already or expired. Ask the other device for a new one.";
  }
}

std::string SettingPopup::DeleteAccountMessage() {
  return "Delete your Tessel account?\n\nYour progress saved in the cloud is erased and every device signed in to "
         "it is signed out. The progress on this device stays.\n\nThis action can not be undone.\n";
}

void SettingPopup::LinkCodePressed() {
  Pressed("setting_btn_link_code");
  auto* account = TesselAccount();
  if (!account || _busy) return;
  _busy = true;
  // The row is closed before RefreshAccount runs, because that method keeps the waiting text
  // hidden while the row is open.
  if (_parts.account.codeRow) _parts.account.codeRow->SetActive(false);
  parts::SetText(_parts.account.linkCodeText, "Asking for a code…");
  RefreshAccount();
  account->RequestLinkCode(WhileShown([this](platform::ITesselAccount::LinkCode answer) {
    // An empty code marks the failure. The waiting text is cleared then, or it would stay on the
    // popup behind the notice.
    if (answer.code.empty()) {
      parts::SetText(_parts.account.linkCodeText, "");
      Notice(LinkCodeFailure(answer.status));
      return;
    }
    base::Log::Info("[Settings] Link code shown");
    // WhileShown redraws the account rows after this, which enables the buttons again.
    parts::SetText(_parts.account.linkCodeText, LinkCodeText(answer.code, answer.validSeconds));
  }));
}

void SettingPopup::EnterCodePressed() {
  Pressed("setting_btn_enter_code");
  const AccountParts& account = _parts.account;
  if (!account.codeRow || !account.codeField) return;
  // Order matters: the row must be active before RefreshAccount, which would otherwise keep it
  // closed, and before the field inside it takes the focus. If no Tessel account is registered,
  // RefreshAccount closes the row again.
  account.codeRow->SetActive(true);
  account.codeField->SetValue("");
  RefreshAccount();
  account.codeField->Focus();
}

void SettingPopup::UseCodePressed() {
  Pressed("setting_btn_use_code");
  auto* account = TesselAccount();
  engine::ui::TextField* field = _parts.account.codeField;
  if (!account || !field || _busy) return;
  const std::string code = field->Value();
  // Checked here so that a half-typed code costs no request and does not count as a try. The field
  // accepts ASCII alone, so size() equals the number of characters.
  if (code.size() != kLinkCodeLength) {
    Notice("A code has 8 letters and digits, as the other device shows it.");
    return;
  }
  field->Blur();
  _busy = true;
  RefreshAccount();
  // A refused code stays in its field to be corrected; a taken one closes the row.
  auto refresh = WhileShown([] {});
  auto close = WhileShown([this] {
    if (_parts.account.codeRow) _parts.account.codeRow->SetActive(false);
  });
  account->RedeemLinkCode(code, [refresh, close](platform::SignInStatus status) {
    if (status != platform::SignInStatus::Success) {
      base::Log::Info("[Settings] Link code refused: {0}", platform::SignInStatusName(status));
      Notice(RedeemFailure(status));
      refresh();
      return;
    }
    // This device now syncs as the other device's player; their cloud copy merges into what is here.
    const platform::IGamesSignIn* signIn = GamesSignIn();
    // Stored before the sync starts and outside the popup check, so the sync runs as the linked
    // player even when the settings were closed in the meantime.
    StoreId(signIn ? signIn->PlayerId() : std::string());
    base::Log::Info("[Settings] Device linked by code");
    close();
    SyncLinkedDevice();
  });
}

void SettingPopup::SignOutPressed() {
  Pressed("setting_btn_sign_out");
  auto* account = TesselAccount();
  if (!account || _busy) return;
  _busy = true;
  RefreshAccount();
  // The device forgets its secret whatever the server answered, so this device is signed out either way.
  account->SignOut([refresh = WhileShown([] {})](platform::SignInStatus status) {
    // The stored id has to go first: the refresh below would still find it and show the device as
    // signed in.
    StoreId({});
    base::Log::Info("[Settings] Signed out: {0}", platform::SignInStatusName(status));
    Notice(status == platform::SignInStatus::Success
               ? "Signed out. Your progress stays on this device."
               : "Signed out on this device. The server could not be told; the account stays as it was.");
    refresh();
  });
}

void SettingPopup::DeleteAccountPressed() {
  Pressed("setting_btn_delete_account");
  auto* popups = base::Locator<PopupSystem>::Instance();
  // Tested before the question is asked, so a request already under way does not get a
  // confirmation on top of it.
  if (!popups || !TesselAccount() || _busy) return;
  ConfirmPopup::Data data;
  data.message = DeleteAccountMessage();
  data.yesString = "Delete";
  data.noString = std::string("Cancel");
  // The player may confirm after this showing has ended. The request is still sent then, but the
  // popup's flag and buttons are left alone; the account service is looked up anew because time
  // has passed since the press.
  data.onYes = [this, shown = std::weak_ptr<bool>(_shown)] {
    auto* account = TesselAccount();
    if (!account) return;
    if (!shown.expired()) {
      _busy = true;
      RefreshAccount();
    }
    account->DeleteAccount([refresh = WhileShown([] {})](platform::SignInStatus status) {
      if (status == platform::SignInStatus::Success) {
        // The id is forgotten on success alone. After a failure the account still exists and this
        // device stays signed in to it.
        StoreId({});
        base::Log::Info("[Settings] Account deleted");
        Notice("Your Tessel account was deleted. Your progress stays on this device.");
      } else {
        base::Log::Info("[Settings] Account not deleted: {0}", platform::SignInStatusName(status));
        Notice(status == platform::SignInStatus::RateLimited
                   ? "Too many tries. Please wait a few minutes and try again."
                   : "The account could not be deleted: the server can not be reached. Try again later.");
      }
      refresh();
    });
  };
  popups->Show<ConfirmPopup>().data = data;
}

std::string SettingPopup::SupportMailLink() {
  // The subject is part of a link, so brackets and spaces are written as percent escapes. Version
  // 1.2.0 with build 34 gives the subject "[TesselPuzzle 1.2.0(34)] Support".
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
  // Without a data system the address comes from a default RateConfig, so the button does not
  // depend on remote settings having been loaded.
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
  // The cloud sentence appears just while cloud sync is on; with no settings record it is left
  // out.
  data.message = ClearDataMessage(s && s->cloudSyncState == CloudSyncState::Syncing);
  data.yesString = "Yes";
  data.noString = std::string("No");
  // Captures nothing, unlike the delete callback, because ClearProgress is static and closes the
  // popups, this one included, as its first step.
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
  // Saved before the upload starts and before the scene loads, so both work from the emptied list.
  inventory.Save(true);
  base::Log::Info("[Settings] progress cleared");
  UploadUserDataJob::StartDetached(true);
  // The menu is loaded anew because its counts and lock states were worked out from the old list.
  // The lambda captures nothing, so the fade can call it after this popup is gone; without a fade
  // screen the load happens at once.
  auto reload = [] { engine::SceneManager::Load("MainMenu"); };
  if (auto* fade = base::Locator<FadeScreen>::Instance()) {
    fade->FadeIn(reload, FadeScreen::kDefaultSeconds);
  } else {
    reload();
  }
}

}  // namespace game
