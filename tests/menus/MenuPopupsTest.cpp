/*
 * Runs the settings popup on a live popup system, with fakes for the sign-in and account services
 * that store the callback they are given. A test clicks a button, lets the animations settle, then
 * answers the callback itself, so the time between request and answer can be checked too. What
 * must survive a restart is read back through a second DataSystem on the same folder.
 * SettingAccountTest registers the account service and reopens the popup, whose rows depend on
 * that service and on who is signed in. The last test covers a promotion tile instead.
 */
#include "menus/SettingPopup.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

#include "game/Signals.h"
#include "records/RemoteConfigData.h"
#include "records/UserInventoryData.h"
#include "engine/ui/Button.h"
#include "engine/ui/Text.h"
#include "engine/ui/TextField.h"
#include "menus/MenuFixture.h"
#include "menus/TopicUI.h"
#include "platform/AppInfo.h"
#include "platform/Input.h"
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
  // Holds the latest request only; both sign-in calls write here, so a second one replaces the
  // first.
  Callback pending;
  std::string id;
  std::string service = "Google Play Services";
  std::string ServiceName() const override { return service; }
  void SignInSilently(Callback cb) override { pending = std::move(cb); }
  void SignInInteractively(Callback cb) override { pending = std::move(cb); }
  std::string PlayerId() const override { return id; }
  // Needs a pending request. The id is set before the callback runs, so a handler that asks for
  // PlayerId on success gets it. The callback is moved out first, so a handler may start another
  // sign-in without overwriting the function being run.
  void Answer(platform::SignInStatus s) {
    if (s == platform::SignInStatus::Success) id = "player-42";
    auto cb = std::move(pending);
    cb(s);
  }
};

// The signals are bound to plain functions, so the running test's lists are reached through this
// pointer and gChanged. Both are null between tests, and the recorders then do nothing.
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
    // The common popups supply the confirm question and the notices that the settings popup opens;
    // its own builder is added to the same list.
    auto popups = PopupSystemJob::CommonPopups();
    popups.push_back([](engine::Node* parent) -> Popup* { return SettingPopup::Build(parent); });
    PopupSystemJob job(PopupConfig{}, popups);
    job.Start();
    // The job ends with SetUp, so the system it started is kept by pointer for the rest of the
    // test.
    system = job.System();
    deployment.supportEmail = "help@example.org";
    deployment.website = "https://example.org/games";
    deployment.shareLink = "https://example.org/tessel";
    // The locators get the addresses of fixture members, which is why TearDown resets them before
    // the members are destroyed.
    base::Locator<DeploymentSettings>::Set(&deployment);
    base::Locator<platform::IGamesSignIn>::Set(&signIn);
    gPressed = &pressed;
    buttonPressed = SignalHub::Bind<ButtonPressedSignal>(&RecordPress);
    gChanged = &changed;
    settingChanged = SignalHub::Bind<SettingChangedSignal>(&RecordChange);
    // Opened links and share requests are kept in static lists, so entries from an earlier test
    // would spoil the counts.
    platform::Url::ClearOpened();
    platform::Share::ClearRequests();
    system->Show<SettingPopup>();
    Settle();
    // A different popup on top makes the cast null, and the assertion then stops the test before
    // popup is used.
    popup = dynamic_cast<SettingPopup*>(system->Top());
    ASSERT_NE(popup, nullptr);
  }
  // Recording stops first, then the services are withdrawn, and the base class unloads the scenes
  // and records last.
  void TearDown() override {
    gPressed = nullptr;
    gChanged = nullptr;
    base::Locator<platform::IGamesSignIn>::Reset();
    base::Locator<DeploymentSettings>::Reset();
    base::Locator<PopupSystem>::Reset();
    MenuFixture::TearDown();
  }
  // The first step lets a popup that was just shown or closed begin its animation. The limit of
  // 600 frames ends the wait if an animation never finishes.
  void Settle() {
    app.Step();
    for (int i = 0; i < 600 && system->IsAnimating(); ++i) app.Step();
  }
  // Takes the popup as an argument because the button may be on a confirm question or notice lying
  // over the settings. It returns after the animations, so system->Top() can be read at once.
  void Click(Popup* p, const std::string& name) {
    engine::Node* n = p->Node()->FindDeep(name);
    ASSERT_NE(n, nullptr) << name;
    n->GetComponent<engine::ui::Button>()->Click();
    Settle();
  }
  // A missing text gives a string with the node's name in it, so a failed comparison shows what
  // was not found.
  static std::string Text(Popup* p, const std::string& name) {
    engine::Node* n = p->Node()->FindDeep(name);
    auto* t = n ? n->GetComponent<engine::ui::Text>() : nullptr;
    return t ? t->GetText() : "<no text " + name + ">";
  }
  // False both for a node that is missing and for one hidden by itself or by a parent; it looks in
  // the settings popup only.
  bool Active(const std::string& name) {
    engine::Node* n = popup->Node()->FindDeep(name);
    return n && n->ActiveInHierarchy();
  }
  // The label is a text below the button's node, so it is searched for among the children. The
  // button and its text must exist.
  std::string Label(const std::string& button) {
    return popup->Node()->FindDeep(button)->GetComponentInChildren<engine::ui::Text>(true)->GetText();
  }
  // The record as the next start would read it.
  UserSettingData Reloaded() {
    // A second DataSystem on the same folder sees only what was written to disk, not changes still
    // in memory. The record is returned by value because fresh ends here.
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
  // The connection is declared after the counter it writes to, so it is destroyed before it.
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

  // Checks the disk, where the lines above checked the live record and the labels.
  const UserSettingData saved = Reloaded();
  EXPECT_FALSE(saved.enableSound);
  EXPECT_FALSE(saved.enableMusic);
  EXPECT_FALSE(saved.enableVibration);
  // The announced name is the button's node name with setting_ in front.
  EXPECT_EQ(pressed, (std::vector<std::string>{"setting_btn_sound", "setting_btn_music", "setting_btn_vibration"}));

  Click(popup, "btn_sound");
  EXPECT_TRUE(Reloaded().enableSound);
  // The handlers by name take the same path as the buttons.
  popup->MusicButtonPressed();
  // The switch flips the stored value: music was turned off above, so one more press turns it on.
  EXPECT_TRUE(Settings().enableMusic);
  EXPECT_EQ(Label("btn_music"), "Music On");
  // The list keeps growing: this is the fifth entry, after the three first switches and the second
  // press on sound.
  EXPECT_EQ(changed.back(), "enableMusic");
  EXPECT_EQ(Label("btn_sound"), "Sound On");
}

TEST_F(MenuPopupsTest, ClearingForgetsSolvedLevelsAndKeepsTheRest) {
  Inventory().AddCompletedLevel("small-1");
  Inventory().AddCompletedLevel("big-2");
  // This field and the three after it get values of their own, so that a clear which resets the
  // whole record would show.
  Inventory().hint = 9;
  Inventory().milestones = {1, 2};
  Inventory().shownTutorialIds = {"tut"};
  Inventory().dailyRewardDay = 3;
  Inventory().Save();
  int changes = 0;
  Inventory().OnDataChanged.Add(base::Delegate<void()>(&changes, [&changes] { ++changes; }));

  Click(popup, "btn_clear_data");
  // Clicking opens a question over the settings, and it is now the top popup.
  auto* confirm = dynamic_cast<ConfirmPopup*>(system->Top());
  ASSERT_NE(confirm, nullptr);
  EXPECT_EQ(confirm->Node()->FindDeep("txt_message")->GetComponent<engine::ui::Text>()->GetText(),
            SettingPopup::ClearDataMessage(false));
  EXPECT_EQ(Inventory().completedLevelIds.size(), 2u) << "nothing is cleared before the answer";

  Click(confirm, "btn_yes");
  // After the yes, both the question and the settings popup have to be gone, so the stack is
  // empty. The extra half second leaves time for both to close.
  app.StepSeconds(0.5);
  EXPECT_EQ(system->StackCount(), 0u);
  EXPECT_TRUE(Inventory().completedLevelIds.empty());
  EXPECT_EQ(Inventory().hint, 9);
  EXPECT_EQ(Inventory().milestones, (std::vector<int>{1, 2}));
  EXPECT_EQ(Inventory().shownTutorialIds, (std::vector<std::string>{"tut"}));
  EXPECT_EQ(Inventory().dailyRewardDay, 3);
  // At least one notification is asked for, not an exact number, so clearing may save more than
  // once.
  EXPECT_GE(changes, 1);
  // Loads the folder again to show that the cleared list was saved and not just emptied in memory.
  DataSystem fresh(root);
  fresh.Load();
  EXPECT_TRUE(fresh.Get<UserInventoryData>().completedLevelIds.empty());
}

TEST_F(MenuPopupsTest, ClearQuestionMentionsTheCloudOnlyWhileSyncing) {
  // The flag adds the sentence about the cloud and changes nothing else in the text.
  EXPECT_EQ(SettingPopup::ClearDataMessage(false),
            "Are you sure you want to delete your saved progress?\n\nThis action can not be undone.\n");
  EXPECT_EQ(SettingPopup::ClearDataMessage(true),
            "Are you sure you want to delete your saved progress?\n\nThis also clear your saved data on cloud.\n\n"
            "This action can not be undone.\n");
  // Set while the popup is already open: the question has to follow the state at the time of the
  // click.
  Settings().cloudSyncState = CloudSyncState::Syncing;
  Click(popup, "btn_clear_data");
  auto* confirm = dynamic_cast<ConfirmPopup*>(system->Top());
  ASSERT_NE(confirm, nullptr);
  EXPECT_EQ(confirm->Node()->FindDeep("txt_message")->GetComponent<engine::ui::Text>()->GetText(),
            SettingPopup::ClearDataMessage(true));
  // No closes the question only, and the settings popup under it is on top again.
  Click(confirm, "btn_no");
  EXPECT_EQ(system->Top(), popup);
}

TEST_F(MenuPopupsTest, SignInStoresThePlayerOrNamesTheFailure) {
  // Changed after the popup was opened with the other name, so the notices must ask the service
  // for its name when they are shown.
  signIn.service = "Tessel account";
  EXPECT_EQ(Text(popup, "txt_account"), "Not signed in");
  Click(popup, "btn_signin");
  ASSERT_TRUE(signIn.pending);
  // Canceled leaves the fake without an id and the settings without a stored player, and the
  // notice gives the reason.
  signIn.Answer(platform::SignInStatus::Canceled);
  Settle();
  EXPECT_FALSE(Settings().userStoreId.has_value());
  Popup* notice = system->Top();
  ASSERT_NE(dynamic_cast<NoticePopup*>(notice), nullptr);
  EXPECT_EQ(Text(notice, "txt_message"), "Tessel account: sign-in canceled.");
  // The notice has to be closed before the next sign-in, so that the one on top afterwards is the
  // new one.
  Click(notice, "btn_ok");

  Click(popup, "btn_signin");
  signIn.Answer(platform::SignInStatus::Success);
  Settle();
  // Read from disk: the id the fake took on in Answer has to be saved, not only shown.
  EXPECT_EQ(Reloaded().userStoreId.value_or(""), "player-42");
  EXPECT_EQ(Text(system->Top(), "txt_message"), "Tessel account: signed in, your progress is saved in the cloud.");
  Click(system->Top(), "btn_ok");
  // Signed in, the popup says so and no longer offers the sign-in.
  EXPECT_EQ(Text(popup, "txt_account"), "Signed in: Tessel account ****r-42");
  EXPECT_FALSE(Active("btn_signin"));
}

TEST_F(MenuPopupsTest, SignInNoticesNameTheServiceAndPhonesKeepTheirTexts) {
  using S = platform::SignInStatus;
  // phone chooses between two sets of texts for the same status, so the table has Success and
  // NetworkError for both.
  struct Case {
    S status;
    bool phone;
    const char* text;
  };
  for (const Case& c : std::vector<Case>{
           {S::Success, true, "Google Play Services Login Success, your data will be saved on cloud)"},
           {S::NetworkError, true, "Google Play Services Login Failed (status: NetworkError)"},
           {S::Success, false, "Tessel account: signed in, your progress is saved in the cloud."},
           {S::NetworkError, false,
            "Tessel account: could not sign in, the server can not be reached. Try again later."},
           {S::RateLimited, false, "Tessel account: too many sign-ins from here. Try again in a few minutes."},
           {S::InternalError, false, "Tessel account: could not sign in (InternalError)."},
       }) {
    // The service name is passed for phones as well, but the phone texts expected above do not
    // contain it.
    const std::string text = SettingPopup::SignInNotice("Tessel account", c.status, c.phone);
    EXPECT_EQ(text, c.text);
    if (!c.phone) {
      // Brackets come in pairs off the phones.
      EXPECT_EQ(std::count(text.begin(), text.end(), '('), std::count(text.begin(), text.end(), ')')) << text;
    }
  }
}

// Answers when the test says so, never inside the call.
struct FakeAccount : platform::ITesselAccount {
  // The callbacks are kept apart by request, so a test can see which one the popup made, and an
  // empty one means that it was not made.
  std::function<void(LinkCode)> codeAsked;
  std::string redeemed;
  Callback redeemAnswer, signOutAnswer, deleteAnswer;
  void RequestLinkCode(std::function<void(LinkCode)> cb) override { codeAsked = std::move(cb); }
  // The code is kept next to its callback; redeemed stays empty as long as nothing was sent.
  void RedeemLinkCode(std::string code, Callback cb) override {
    redeemed = std::move(code);
    redeemAnswer = std::move(cb);
  }
  void SignOut(Callback cb) override { signOutAnswer = std::move(cb); }
  void DeleteAccount(Callback cb) override { deleteAnswer = std::move(cb); }
};

class SettingAccountTest : public MenuPopupsTest {
 protected:
  // The base class has already opened the popup without an account service. It is registered
  // afterwards, so the popup is opened again to show the account rows.
  void SetUp() override {
    MenuPopupsTest::SetUp();
    signIn.service = "Tessel account";
    base::Locator<platform::ITesselAccount>::Set(&account);
    Reopen();
  }
  // Withdraws the account service first, since the base class then takes the rest down.
  void TearDown() override {
    base::Locator<platform::ITesselAccount>::Reset();
    MenuPopupsTest::TearDown();
  }
  // Empties the whole stack, waits for the closing, and shows the settings again. popup is
  // replaced, so nodes taken from the former popup should be looked up anew.
  void Reopen() {
    system->PopTo(0);
    Settle();
    system->Show<SettingPopup>();
    Settle();
    popup = dynamic_cast<SettingPopup*>(system->Top());
    ASSERT_NE(popup, nullptr);
  }
  // Sets both places that know the player, the service's id and the saved setting, then reopens so
  // that the rows are set up for them. No sign-in request is made.
  void SignInAs(const std::string& id) {
    signIn.id = id;
    Settings().userStoreId = id;
    Settings().Save();
    Reopen();
  }
  // Goes through the platform's text input and not the field, so the text lands only in a field
  // that has the focus.
  void Type(const std::string& text) {
    platform::Input::TextEvent(text);
    app.Step();
  }
  // Press and release get a frame each, so that the app sees them as separate events.
  void Key(const char* name) {
    platform::Input::KeyEvent(platform::Input::KeyFromName(name), true);
    app.Step();
    platform::Input::KeyEvent(platform::Input::KeyFromName(name), false);
    app.Step();
  }
  // Closes the notice on top after checking its text.
  void ExpectNotice(const std::string& text) {
    // The assertion leaves this helper only. Closing the notice matters as much as the text, since
    // later clicks expect the settings popup to be free again.
    ASSERT_NE(dynamic_cast<NoticePopup*>(system->Top()), nullptr) << "no notice for: " << text;
    EXPECT_EQ(Text(system->Top(), "txt_message"), text);
    Click(system->Top(), "btn_ok");
  }
  // A finger on the node's centre, as a player taps it.
  void Tap(const std::string& name) { app.Tap(engine::HeadlessApp::ScreenCenterOf(popup->Node()->FindDeep(name))); }
  // Looked up on each call, because Reopen replaces the popup and its field.
  engine::ui::TextField* Field() {
    return popup->Node()->FindDeep("input_link_code")->GetComponent<engine::ui::TextField>();
  }
  FakeAccount account;
};

TEST_F(SettingAccountTest, RowsFollowTheSignedInState) {
  // Empty means that the popup found its expected parts while it was built.
  EXPECT_EQ(popup->MissingParts(), std::vector<std::size_t>{});
  EXPECT_EQ(Text(popup, "txt_account"), "Not signed in");
  EXPECT_TRUE(Active("btn_signin"));
  EXPECT_TRUE(Active("btn_enter_code"));
  // These need a player. The code field is off as well, because it waits for btn_enter_code.
  for (const char* off : {"btn_link_code", "btn_sign_out", "btn_delete_account", "input_link_code"}) {
    EXPECT_FALSE(Active(off)) << off;
  }
  SignInAs("tessel-player-0042");
  // Of the stored id only the last four characters are shown, after four stars: tessel-player-0042
  // becomes ****0042.
  EXPECT_EQ(Text(popup, "txt_account"), "Signed in: Tessel account ****0042");
  EXPECT_FALSE(Active("btn_signin"));
  for (const char* on : {"btn_link_code", "btn_enter_code", "btn_sign_out", "btn_delete_account"}) {
    EXPECT_TRUE(Active(on)) << on;
  }
  // Without a Tessel account (a phone's games service) only the state and the sign-in remain.
  base::Locator<platform::ITesselAccount>::Reset();
  // Both copies of the id are cleared, the setting and the service's, and the reopening applies
  // them together with the missing account service.
  Settings().userStoreId.reset();
  signIn.id.clear();
  Reopen();
  EXPECT_TRUE(Active("btn_signin"));
  EXPECT_FALSE(Active("btn_enter_code"));
}

TEST_F(SettingAccountTest, TheLinkCodeIsShownWithItsValidityOrOneNoticeSaysWhyNot) {
  SignInAs("tessel-player-0042");
  Click(popup, "btn_link_code");
  ASSERT_TRUE(account.codeAsked);
  // The button stays disabled from the click until the answer arrives, so a second tap can't ask
  // for another code.
  EXPECT_FALSE(popup->Node()->FindDeep("btn_link_code")->GetComponent<engine::ui::Button>()->IsInteractable())
      << "one request at a time";
  // Moved out before it is called, which leaves the fake's slot free for the next request.
  auto answer = std::move(account.codeAsked);
  // 600 seconds are shown as 10 minutes, and the eight characters are split in the middle by a
  // dash: K7QW-X3PM.
  answer({.code = "K7QWX3PM", .validSeconds = 600, .status = platform::SignInStatus::Success});
  Settle();
  EXPECT_EQ(Text(popup, "txt_link_code"), "Code: K7QW-X3PM, valid for 10 minutes");
  EXPECT_TRUE(popup->Node()->FindDeep("btn_link_code")->GetComponent<engine::ui::Button>()->IsInteractable());

  using S = platform::SignInStatus;
  for (auto [status, text] : std::vector<std::pair<S, std::string>>{
           {S::RateLimited, "You asked for codes too often. Please wait a few minutes and try again."},
           {S::NetworkError, "No code: the server can not be reached. Check your connection and try again."}}) {
    // The first round starts with the earlier code still shown, so the empty text below proves
    // that a failure removes it.
    Click(popup, "btn_link_code");
    auto failed = std::move(account.codeAsked);
    failed({.status = status});
    Settle();
    EXPECT_EQ(Text(popup, "txt_link_code"), "");
    ExpectNotice(text);
  }

  // An answer after the popup closed touches nothing of it.
  Click(popup, "btn_link_code");
  // The callback is kept while the popup closes, then answered with a success that would otherwise
  // write a code into the popup's text.
  auto late = std::move(account.codeAsked);
  system->PopTo(0);
  Settle();
  late({.code = "K7QWX3PM", .validSeconds = 600, .status = S::Success});
  Settle();
  // No notice may appear either, so the stack has to stay empty.
  EXPECT_EQ(system->Top(), nullptr);
}

TEST_F(SettingAccountTest, ACodeTypedIntoTheFieldLinksThisDevice) {
  Click(popup, "btn_enter_code");
  ASSERT_TRUE(Active("input_link_code"));
  // The code field and the text for a code of this device are not shown together.
  EXPECT_FALSE(Active("txt_link_code"));
  EXPECT_TRUE(Field()->IsFocused());
  // What the platform's text input hands over: lower case, the dash copied along, too long.
  Type("k7qw-");
  // Together the two pieces are k7qw-x3pm99. Without the dash, in upper case and cut to eight
  // characters, that is K7QWX3PM.
  Type("x3pm99");
  EXPECT_EQ(Field()->Value(), "K7QWX3PM");
  Key("Backspace");
  EXPECT_EQ(Field()->Value(), "K7QWX3P");
  Click(popup, "btn_use_code");
  // Seven characters are refused on the device; redeemed is still empty, so nothing was sent.
  ExpectNotice("A code has 8 letters and digits, as the other device shows it.");
  EXPECT_TRUE(account.redeemed.empty());

  // The field needs the focus before text can be typed into it again, and a real tap gives it.
  Tap("input_link_code");
  EXPECT_TRUE(Field()->IsFocused());
  Type("M");
  // Return submits the completed code just as btn_use_code does, and it is sent without a dash.
  Key("Return");
  EXPECT_EQ(account.redeemed, "K7QWX3PM");
  // In this request InternalError gets a text about the code itself, where the sign-in notices
  // name the status.
  auto refused = std::move(account.redeemAnswer);
  refused(platform::SignInStatus::InternalError);
  Settle();
  ExpectNotice(
      "That code did not work: it may be mistyped, used already or expired. Ask the other device for a new one.");
  EXPECT_FALSE(Settings().userStoreId.has_value());

  // Nothing is typed again: after a refusal the field still holds the code, so the button alone
  // can repeat the request.
  Click(popup, "btn_use_code");
  auto limited = std::move(account.redeemAnswer);
  limited(platform::SignInStatus::RateLimited);
  Settle();
  ExpectNotice("Too many tries. Please wait a few minutes and try again.");

  Click(popup, "btn_use_code");
  signIn.id = "tessel-player-0042";  // the sign-in is the code's player now
  auto accepted = std::move(account.redeemAnswer);
  accepted(platform::SignInStatus::Success);
  Settle();
  // The stored player is the id the sign-in reports after the answer, which is why it is set
  // before accepted is called.
  EXPECT_EQ(Reloaded().userStoreId.value_or(""), "tessel-player-0042");
  EXPECT_EQ(Text(popup, "txt_account"), "Signed in: Tessel account ****0042");
  EXPECT_FALSE(Active("input_link_code"));
  // A hidden field must give up the focus, or further typing would still go to it.
  EXPECT_FALSE(Field()->IsFocused());
}

TEST_F(SettingAccountTest, SignOutAndDeleteForgetThePlayerHereDeleteAsksFirst) {
  SignInAs("tessel-player-0042");
  Click(popup, "btn_delete_account");
  auto* confirm = dynamic_cast<ConfirmPopup*>(system->Top());
  ASSERT_NE(confirm, nullptr);
  EXPECT_EQ(Text(confirm, "txt_message"), SettingPopup::DeleteAccountMessage());
  // Opening the question sends nothing; the request is made only after yes.
  EXPECT_FALSE(account.deleteAnswer);
  Click(confirm, "btn_no");
  EXPECT_FALSE(account.deleteAnswer) << "no is no";
  EXPECT_EQ(system->Top(), popup);

  Click(popup, "btn_delete_account");
  // The confirm question is on top at this point, since Click has waited for it to open.
  Click(system->Top(), "btn_yes");
  ASSERT_TRUE(account.deleteAnswer);
  auto offline = std::move(account.deleteAnswer);
  offline(platform::SignInStatus::NetworkError);
  Settle();
  ExpectNotice("The account could not be deleted: the server can not be reached. Try again later.");
  // A failed deletion keeps the player, also on disk, so it can be tried again.
  EXPECT_EQ(Reloaded().userStoreId.value_or(""), "tessel-player-0042");

  Click(popup, "btn_delete_account");
  Click(system->Top(), "btn_yes");
  auto deleted = std::move(account.deleteAnswer);
  // The service forgets its player before it answers, so the popup finds no id when it refreshes
  // its rows.
  signIn.id.clear();
  deleted(platform::SignInStatus::Success);
  Settle();
  ExpectNotice("Your Tessel account was deleted. Your progress stays on this device.");
  EXPECT_FALSE(Reloaded().userStoreId.has_value());
  EXPECT_TRUE(Active("btn_signin"));

  // Deletion removed the player, so the sign-out part needs a new one.
  SignInAs("tessel-player-0042");
  Click(popup, "btn_sign_out");
  // Signing out asks no question: the request is there right after the click.
  ASSERT_TRUE(account.signOutAnswer);
  auto out = std::move(account.signOutAnswer);
  signIn.id.clear();
  out(platform::SignInStatus::Success);
  Settle();
  ExpectNotice("Signed out. Your progress stays on this device.");
  // The saved id is gone as well, so the next start does not come up signed in.
  EXPECT_FALSE(Reloaded().userStoreId.has_value());
  EXPECT_EQ(Text(popup, "txt_account"), "Not signed in");
  EXPECT_FALSE(Active("btn_sign_out"));
}

TEST_F(MenuPopupsTest, LinksGoToTheDeploymentsPages) {
  // Both addresses are the same, so the expected link does not depend on the platform the test
  // runs on.
  data->Get<RemoteConfigData>().rate.rateAndroidUrl = "https://store.example/rate";
  data->Get<RemoteConfigData>().rate.rateIOSUrl = "https://store.example/rate";
  Click(popup, "btn_support");
  Click(popup, "btn_more_games");
  Click(popup, "btn_rate");
  Click(popup, "btn_share");
  const auto opened = platform::Url::Opened();
  // Support, more games and rate open links in the order of the clicks; share goes to the share
  // requests instead, so it is not counted here.
  ASSERT_EQ(opened.size(), 3u);
  // The subject is percent-encoded: %5B and %5D are square brackets and %20 is a space, with the
  // version and build number in between.
  EXPECT_EQ(opened[0], "mailto:?to=help@example.org&subject=%5BTesselPuzzle%20" + platform::AppInfo::VersionText() +
                           "(" + std::to_string(platform::AppInfo::BuildNumber()) + ")%5D%20Support");
  EXPECT_EQ(opened[1], "https://example.org/games");
  EXPECT_EQ(opened[2], "https://store.example/rate");
  const auto shares = platform::Share::Requests();
  ASSERT_EQ(shares.size(), 1u);
  // The deployment's share link is put at the end of a fixed sentence.
  EXPECT_EQ(shares[0].text, "Check out this awesome new game! Tessel https://example.org/tessel");
}

TEST_F(MenuPopupsTest, PromotionTileAsksThenOpensTheStorePage) {
  // With the settings closed the stack is empty, so the popup on top later is the one the tile
  // opened.
  Click(popup, "btn_close");
  EXPECT_EQ(system->StackCount(), 0u);
  // The parent is the node that the fixture's scene creates, as no menu is built here.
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
  // info has a text in this entry, so its node is shown; an empty one would be hidden.
  EXPECT_TRUE(tile->Node()->Find("txt_info")->ActiveSelf());
  tile->OnSelected();
  Settle();
  auto* confirm = dynamic_cast<ConfirmPopup*>(system->Top());
  ASSERT_NE(confirm, nullptr);
  auto text = [confirm](const char* name) {
    return confirm->Node()->FindDeep(name)->GetComponent<engine::ui::Text>()->GetText();
  };
  EXPECT_EQ(text("txt_message"), "Try our other game?");
  // The two button texts are not part of config, so the tile supplies them itself.
  EXPECT_EQ(text("txt_yes"), "Open Store");
  EXPECT_EQ(text("txt_no"), "Later");
  // Selecting the tile only asks; no link may be opened before the answer.
  EXPECT_TRUE(platform::Url::Opened().empty());
  Click(confirm, "btn_yes");
  // The two store addresses differ, so this also shows that the one for the running platform was
  // chosen.
  EXPECT_EQ(platform::Url::Opened(),
            std::vector<std::string>{platform::AppInfo::IsIOS() ? "https://store.example/ios"
                                                                : "https://store.example/android"});
}

}  // namespace
}  // namespace game
