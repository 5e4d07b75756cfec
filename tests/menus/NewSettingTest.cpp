// A switch declared only here, registered into the settings table before the popups are built: it
// must become a row of both settings popups that toggles, saves and survives a reload, with no
// popup code of its own.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "data/RecordWriter.h"
#include "data/SettingsTable.h"
#include "engine/Image.h"
#include "engine/ui/Button.h"
#include "engine/ui/Text.h"
#include "game/Signals.h"
#include "menus/MenuFixture.h"
#include "menus/SettingPopup.h"
#include "popups/InGameSettingPopup.h"
#include "popups/PopupSystem.h"
#include "popups/PopupSystemJob.h"
#include "style/Style.h"

namespace game {
namespace {

// The signal callbacks are plain functions that capture nothing, so they reach the running test's
// list through this pointer. While it is null, signals are dropped.
std::vector<std::string>* gEvents = nullptr;
void RecordChange(const SettingChangedSignal& s) {
  if (gEvents) gEvents->push_back("changed " + s.key);
}
void RecordPress(const ButtonPressedSignal& s) {
  if (gEvents) gEvents->push_back("pressed " + s.buttonName);
}

// Registers the switch, builds the popups and records change and press signals in one list, in the
// order they arrive. The helpers work on the top popup, so a test has to show one before calling
// Find, Tap or Label.
class NewSettingTest : public testing::MenuFixture {
 protected:
  void SetUp() override {
    MenuFixture::SetUp();
    // The returned connection holds the registration: resetting it takes the entry out of the
    // table again. Registration comes before the popup job starts, because the rows are made from
    // the table.
    glow = SettingsTable::Register({.key = "glowCells",
                                    .name = "glow",
                                    .label = "Glow",
                                    .onText = "Bright",
                                    .offText = "Dim",
                                    .popups = kInGamePopup | kMenuPopup});
    ASSERT_TRUE(glow.Connected());
    entry = SettingsTable::Find("glowCells");
    ASSERT_NE(entry, nullptr);
    auto popups = PopupSystemJob::CommonPopups();
    popups.push_back([](engine::Node* parent) -> Popup* { return SettingPopup::Build(parent); });
    popups.push_back([](engine::Node* parent) -> Popup* { return InGameSettingPopup::Build(parent); });
    PopupSystemJob job(PopupConfig{}, popups);
    job.Start();
    system = job.System();
    // Recording starts after the popups are built, so the list holds only what happens from here
    // on.
    gEvents = &events;
    onChange = SignalHub::Bind<SettingChangedSignal>(&RecordChange);
    onPress = SignalHub::Bind<ButtonPressedSignal>(&RecordPress);
  }
  void TearDown() override {
    // The list is a member of this fixture, so the global must let go of it before the fixture is
    // destroyed.
    gEvents = nullptr;
    base::Locator<PopupSystem>::Reset();
    MenuFixture::TearDown();
  }
  // The first step runs unconditionally, so a show or close just requested can take effect before
  // IsAnimating is asked. The limit of 600 steps keeps an animation that never ends from hanging
  // the test.
  void Settle() {
    app.Step();
    for (int i = 0; i < 600 && system->IsAnimating(); ++i) app.Step();
  }
  engine::Node* Find(const std::string& path) {
    // A missing node or an empty stack records a failure but doesn't stop the test, so Tap and
    // Label check for null themselves.
    engine::Node* node = system->Top() ? system->Top()->Node()->FindDeep(path) : nullptr;
    EXPECT_NE(node, nullptr) << path;
    return node;
  }
  void Tap(const std::string& path) {
    if (engine::Node* node = Find(path)) node->GetComponent<engine::ui::Button>()->Click();
    Settle();
  }
  std::string Label(const std::string& button) {
    engine::Node* node = Find(button);
    return node ? node->GetComponentInChildren<engine::ui::Text>(true)->GetText() : "<missing>";
  }
  void Close() {
    Tap("btn_close");
    ASSERT_EQ(system->StackCount(), 0u);
  }
  std::string SettingsFile() {
    // Pending record writes have to reach the disk before the file is read back.
    RecordWriter::Instance().Flush();
    std::ifstream in(data->FilePath(Settings()));
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
  }

  base::Connection glow;
  const SettingEntry* entry = nullptr;
  PopupSystem* system = nullptr;
  std::vector<std::string> events;
  base::Connection onChange, onPress;
};

TEST_F(NewSettingTest, IsARowOfBothPopupsThatTogglesSavesAndSurvivesAReload) {
  int saves = 0;
  // Counts change notices from the settings record: one tap in the in-game popup and two in the
  // menu popup make the 3 expected below.
  base::Connection onSave = Settings().OnDataChanged.Connect(base::Delegate<void()>(&saves, [&saves] { ++saves; }));

  system->Show<InGameSettingPopup>();
  Settle();
  // The switch starts off, hence Dim. This popup puts a colon between label and state, while the
  // menu popup uses only a space.
  EXPECT_EQ(Label("row_glow"), "Glow: Dim");
  ASSERT_NE(system->Top()->Node()->Find("panel/row_glow/txt_glow"), nullptr) << "the row keeps the naming";
  Tap("row_glow");
  EXPECT_TRUE(entry->Get(Settings()));
  EXPECT_EQ(Label("row_glow"), "Glow: Bright");
  EXPECT_EQ(Label("row_dpad"), "D-Pad: Show") << "the built-in rows are still there";
  // A tap on an in-game row sends only the change signal. The menu button also sends a press
  // signal, and sends it first.
  EXPECT_EQ(events, (std::vector<std::string>{"changed glowCells"}));
  EXPECT_EQ(saves, 1);
  Close();

  events.clear();
  system->Show<SettingPopup>();
  Settle();
  EXPECT_EQ(Label("btn_glow"), "Glow Bright") << "one record behind both popups";
  EXPECT_EQ(Label("btn_vibration"), "Vibration On");
  Tap("btn_glow");
  EXPECT_FALSE(entry->Get(Settings()));
  EXPECT_EQ(Label("btn_glow"), "Glow Dim");
  EXPECT_EQ(Find("btn_glow")->GetComponent<engine::Image>()->color, style::kSwitchOff);
  // The second tap leaves the switch on, and the file and reload checks below rely on that value.
  Tap("btn_glow");
  EXPECT_EQ(Label("btn_glow"), "Glow Bright");
  EXPECT_EQ(events, (std::vector<std::string>{"pressed setting_btn_glow", "changed glowCells",
                                              "pressed setting_btn_glow", "changed glowCells"}));
  EXPECT_EQ(saves, 3) << "the same save path in both popups";
  // The menu's panel grew by a step; the version line still sits inside it.
  const engine::Rect panel = Find("panel")->Rect().WorldRect();
  const engine::Rect version = Find("txt_version")->Rect().WorldRect();
  EXPECT_GE(version.y, panel.y);
  const engine::Rect close = Find("btn_close")->Rect().WorldRect();
  // The close button must begin beyond the far edge of the version line, with half a unit of
  // overlap tolerated.
  EXPECT_GT(close.y, version.y + version.height - 0.5f);
  Close();

  // Written after the record's own fields, which keep their place.
  const std::string file = SettingsFile();
  EXPECT_NE(file.find("\"levelScrollPositions\":{},\"glowCells\":true,\"UpdatedAt\""), std::string::npos) << file;

  // A second data system on the same root has only the saved file to go by, so a true value here
  // proves the switch was written and read back.
  DataSystem fresh(root);
  fresh.Load();
  EXPECT_TRUE(entry->Get(fresh.Get<UserSettingData>()));

  // Once the switch is gone, a reload skips the member like any unknown one.
  glow.Reset();
  EXPECT_EQ(SettingsTable::Find("glowCells"), nullptr);
  DataSystem without(root);
  without.Load();
  EXPECT_TRUE(without.Get<UserSettingData>().registeredSwitches.empty());
}

TEST_F(NewSettingTest, ATableOfRefusedRegistrations) {
  struct Case {
    const char* why;
    SettingEntry entry;
  };
  // The glowCells switch from SetUp is already registered, so GlowCells collides with it when case
  // is ignored. The autoFillCopy key is new, but its entry points at an existing record member,
  // which is enough to refuse it.
  const Case cases[] = {
      {"no key", {.name = "nameless"}},
      {"a record member", {.key = "autoFillCopy", .member = &UserSettingData::autoFillX}},
      {"a built-in switch", {.key = "showDpad"}},
      {"a built-in switch in another case", {.key = "SHOWDPAD"}},
      {"another field of the record", {.key = "highlightColor"}},
      {"a registered switch", {.key = "GlowCells"}},
      {"the serializer's own member", {.key = "version"}},
  };
  for (const Case& c : cases) {
    base::Connection refused = SettingsTable::Register(c.entry);
    EXPECT_FALSE(refused.Connected()) << c.why;
  }
  // The extra one is the switch from SetUp, so no refused entry was left in the table.
  EXPECT_EQ(SettingsTable::All().size(), SettingsTable::BuiltIn().size() + 1);
}

}  // namespace
}  // namespace game
