/*
 * Drives the in-game settings popup by tapping its rows, then compares four views of the result:
 * the row's label, the live settings record, the file on disk and the signal that was sent. The
 * fixture opens the popup on a headless app, and tests reach the record directly to set up a state
 * before opening. Later tests cover rows that depend on each other, closing and reopening, and the
 * switch of paper mode, which passes through a second popup and ends in a restarted level. Frames
 * must be run after a popup is shown or closed, while the effects of a tap are checked at once.
 */
#include "popups/InGameSettingPopup.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "GamePopupFixture.h"
#include "data/RecordWriter.h"
#include "data/UserSettingData.h"
#include "engine/Image.h"
#include "puzzle/UserGameData.h"

namespace game {
namespace {

using testing::GamePopupFixture;
using testing::SignalCounter;

class InGameSettingPopupTest : public ::testing::Test, public GamePopupFixture {
 protected:
  // Gives the live record, not a copy, so a test can change a setting behind the popup's back and
  // see what the popup wrote.
  UserSettingData& Settings() { return data->Get<UserSettingData>(); }
  // The number in the name is the popup's depth in the stack, so "#1" also proves that nothing
  // else was open below it. A failed check leaves this helper, not the test that called it.
  void Open() {
    system->Show<InGameSettingPopup>();
    Settle();
    ASSERT_NE(Top(), nullptr);
    ASSERT_EQ(Top()->Node()->Name(), "InGameSettingPopup #1");
  }
  // Builds the label's path from the row's name by dropping the first four characters, "row_".
  // "row_dpad" becomes "panel/row_dpad/txt_dpad", so a row and its label must keep matching names.
  std::string RowText(const std::string& row) { return Text("panel/" + row + "/txt_" + row.substr(4)); }
  bool RowShown(const std::string& row) { return Find("panel/" + row)->ActiveInHierarchy(); }
  // What the settings file on disk says about one field.
  std::string OnDisk(const std::string& field) {
    game::RecordWriter::Instance().Flush();  // saves are written on the writer thread
    std::ifstream in(data->FilePath(Settings()));
    std::stringstream text;
    text << in.rdbuf();
    const std::string all = text.str();
    const auto at = all.find("\"" + field + "\"");
    // Differs from both "true" and "false", so a field that was not written fails the comparison
    // instead of passing as false.
    if (at == std::string::npos) return "<missing>";
    const auto colon = all.find(':', at);
    // The value ends at a comma, a brace or a line break, and its spaces are dropped: from
    // "showDpad": false, comes back "false". This suits flags and numbers, not strings or nested
    // values.
    const auto end = all.find_first_of(",}\n", colon);
    std::string value = all.substr(colon + 1, end - colon - 1);
    std::erase(value, ' ');
    return value;
  }
};

TEST_F(InGameSettingPopupTest, RowsShowTheSettingsAndEachTapFlipsSavesAndAnnouncesItsKey) {
  Open();
  EXPECT_EQ(RowText("row_color_mode"), "Color Mode: Map Color");
  EXPECT_EQ(RowText("row_paper_mode"), "Paper Mode: Off");
  EXPECT_EQ(RowText("row_dpad"), "D-Pad: Show");
  EXPECT_EQ(RowText("row_auto_fill"), "Auto Fill: On");
  EXPECT_EQ(RowText("row_auto_check"), "Auto Check: On");
  EXPECT_EQ(RowText("row_vibration"), "Vibration: On");
  EXPECT_EQ(RowText("row_selection_vibration"), "Selection Vibration: Off");

  struct Case {
    const char* row;
    // A pointer to member lets one loop read and check a different flag for each row.
    bool UserSettingData::*field;
    const char* field_name;  // the record's member, also the key announced
    const char* after;
  };
  // The order matters: selection vibration comes before vibration, because turning vibration off
  // disables the other row and its tap would then be ignored. Paper mode is left out since its row
  // asks for confirmation first.
  const Case cases[] = {
      {"row_color_mode", &UserSettingData::colorMode, "colorMode", "Color Mode: Highlight Color"},
      {"row_dpad", &UserSettingData::showDpad, "showDpad", "D-Pad: Hide"},
      {"row_auto_fill", &UserSettingData::autoFillX, "autoFillX", "Auto Fill: Off"},
      {"row_auto_check", &UserSettingData::autoCheck, "autoCheck", "Auto Check: Off"},
      {"row_selection_vibration", &UserSettingData::enableSelectionVibration, "enableSelectionVibration",
       "Selection Vibration: On"},
      {"row_vibration", &UserSettingData::enableVibration, "enableVibration", "Vibration: Off"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.row);
    // Made anew for each row, so its count starts from zero and the last key belongs to this tap.
    SignalCounter<SettingChangedSignal> changed;
    int changes = 0;
    // The address of the counter is the key under which the listener is removed at the end of the
    // pass. It has to go before the counter leaves scope, or a later change would write to a dead
    // variable.
    Settings().OnDataChanged.Add(base::Action(&changes, [&changes] { ++changes; }));
    const bool before = Settings().*c.field;
    Tap("panel/" + std::string(c.row));
    EXPECT_EQ(Settings().*c.field, !before);
    EXPECT_EQ(OnDisk(c.field_name), before ? "false" : "true") << "saved at once";
    EXPECT_EQ(changes, 1) << "saved with change notification";
    EXPECT_EQ(RowText(c.row), c.after);
    EXPECT_EQ(changed.count, 1);
    EXPECT_EQ(changed.last.key, c.field_name);
    Settings().OnDataChanged.Remove(base::Action::ForKey(&changes));
  }
  EXPECT_EQ(system->StackCount(), 1u) << "toggles keep the popup open";
  // The handlers by name take the same path as the rows.
  auto* popup = dynamic_cast<InGameSettingPopup*>(Top());
  ASSERT_NE(popup, nullptr);
  SignalCounter<SettingChangedSignal> changed;
  // The loop has turned the D-pad off, so this second flip brings it back to true.
  popup->OnDpadClicked();
  EXPECT_TRUE(Settings().showDpad);
  EXPECT_EQ(RowText("row_dpad"), "D-Pad: Show");
  EXPECT_EQ(changed.last.key, "showDpad");
}

// The stored choice must survive while its row is disabled, so that turning vibration on again
// restores what the player had picked.
TEST_F(InGameSettingPopupTest, VibrationOffDisablesSelectionVibrationWithoutChangingIt) {
  Settings().enableSelectionVibration = true;
  Open();
  ASSERT_TRUE(Button("panel/row_selection_vibration")->Interactable());
  Tap("panel/row_vibration");
  EXPECT_FALSE(Settings().enableVibration);
  EXPECT_FALSE(Button("panel/row_selection_vibration")->Interactable());
  EXPECT_TRUE(Settings().enableSelectionVibration);
  Tap("panel/row_selection_vibration");
  EXPECT_TRUE(Settings().enableSelectionVibration) << "a disabled row ignores taps";
  Tap("panel/row_vibration");
  EXPECT_TRUE(Button("panel/row_selection_vibration")->Interactable());
  // Opened again with vibration off, the row starts disabled.
  Tap("panel/row_vibration");
  Tap("panel/btn_close");
  Settle();
  Open();
  EXPECT_FALSE(Button("panel/row_selection_vibration")->Interactable());
}

TEST_F(InGameSettingPopupTest, PaperModeHidesTheRowsThatRevealMistakesAndClosesTheGap) {
  Open();
  const float fullHeight = Find("panel")->Rect().sizeDelta.y;
  Tap("panel/btn_close");
  Settle();
  // Changed while the popup is closed, so the rows have to be laid out afresh when it is shown.
  Settings().paperMode = true;
  Open();
  EXPECT_FALSE(RowShown("row_auto_fill"));
  EXPECT_FALSE(RowShown("row_auto_check"));
  EXPECT_FALSE(RowShown("row_color_mode"));
  for (const char* row :
       {"row_paper_mode", "row_dpad", "row_vibration", "row_selection_vibration", "row_highlight_color"}) {
    EXPECT_TRUE(RowShown(row)) << row;
  }
  EXPECT_EQ(RowText("row_paper_mode"), "Paper Mode: On");
  // Three rows are hidden, so the panel has to lose more than 100 units for each of them on
  // average.
  EXPECT_LT(Find("panel")->Rect().sizeDelta.y, fullHeight - 300) << "the panel shrinks to its rows";
  // The shown rows sit one below the other inside the panel, each tappable.
  const engine::Rect panel = Find("panel")->Rect().WorldRect();
  // Y grows upwards here. The variable starts at the panel's upper edge and then holds the lower
  // edge of the row just checked: after a row with y 500, the next may reach up to 500.5 at most.
  float lastTop = panel.y + panel.height;
  for (const char* row :
       {"row_paper_mode", "row_dpad", "row_vibration", "row_selection_vibration", "row_highlight_color"}) {
    const engine::Rect r = Find(std::string("panel/") + row)->Rect().WorldRect();
    EXPECT_LE(r.y + r.height, lastTop + 0.5f) << row;
    EXPECT_GE(r.y, panel.y) << row;
    lastTop = r.y;
  }
  // Back to normal, every row returns.
  Tap("panel/btn_close");
  Settle();
  Settings().paperMode = false;
  Open();
  EXPECT_TRUE(RowShown("row_auto_fill"));
  EXPECT_TRUE(RowShown("row_color_mode"));
}

TEST_F(InGameSettingPopupTest, SwatchFollowsTheHighlightColourWhileOpenAndUnbindsOnClose) {
  Open();
  // The pointer is kept across closing and reopening, which works because the popup returns to the
  // pool instead of being destroyed.
  auto* swatch = Find("panel/row_highlight_color/img_swatch")->GetComponent<engine::Image>();
  EXPECT_EQ(swatch->color, UserSettingData::kdefaultHighlightColor);
  Settings().highlightColor = {0.2f, 0.4f, 0.9f, 1};
  // The test writes the field itself, so it must also send the signal that a setter would send;
  // the popup repaints the swatch on hearing it.
  SignalHub::Emit(SettingChangedSignal{"highlightColor"});
  EXPECT_EQ(swatch->color, (engine::Color{0.2f, 0.4f, 0.9f, 1}));
  Tap("panel/btn_close");
  Settle();
  // Closed (back in the pool), it no longer listens.
  Settings().highlightColor = {0.9f, 0.1f, 0.1f, 1};
  SignalHub::Emit(SettingChangedSignal{"highlightColor"});
  EXPECT_EQ(swatch->color, (engine::Color{0.2f, 0.4f, 0.9f, 1}));
  // Opened again it shows the current colour and listens again.
  Open();
  EXPECT_EQ(swatch->color, (engine::Color{0.9f, 0.1f, 0.1f, 1}));
  Settings().highlightColor = {0.1f, 0.8f, 0.3f, 1};
  SignalHub::Emit(SettingChangedSignal{"highlightColor"});
  EXPECT_EQ(swatch->color, (engine::Color{0.1f, 0.8f, 0.3f, 1}));
}

TEST_F(InGameSettingPopupTest, HighlightRowOpensThePickerOnTop) {
  Open();
  Tap("panel/row_highlight_color");
  Settle();
  ASSERT_EQ(system->StackCount(), 2u);
  EXPECT_EQ(Top()->Node()->Name(), "ChangeHighLightColorPopup #2");
}

// Switching paper mode on and off from the settings popup, through its confirmation.
class ModeSwitchTest : public InGameSettingPopupTest, public ::testing::WithParamInterface<bool> {};

// Runs once in each direction; the parameter is true when paper mode is being switched on.
TEST_P(ModeSwitchTest, ConfirmingRestartsTheLevelInTheNewModeWithNoPopupLeft) {
  const bool toPaper = GetParam();
  // Starts in the opposite mode, and with the colour flag set, so that both changes made by the
  // confirmation can be seen.
  Settings().paperMode = !toPaper;
  Settings().colorMode = true;
  // A reference to the live record, so the later checks see the game being cleared without
  // fetching it again.
  auto& game = data->Get<UserGameData>();
  game.levelId = "animals_3";
  game.heart = 2;
  game.Save();
  Open();
  Tap("panel/row_paper_mode");
  Settle();
  ASSERT_EQ(system->StackCount(), 2u);
  EXPECT_EQ(Top()->Node()->Name(), toPaper ? "PaperModeConfirmPopup #2" : "NormalModeConfirmPopup #2");
  EXPECT_EQ(Settings().paperMode, !toPaper) << "nothing changes before the confirmation";

  // Cancel first: back to the settings, nothing changed.
  Tap("panel/buttons/btn_cancel");
  Settle();
  ASSERT_EQ(system->StackCount(), 1u);
  EXPECT_TRUE(game.HasSavedGame());
  Tap("panel/row_paper_mode");
  Settle();

  // No frame is run between this tap and the checks below: the settings, both files and the stack
  // must be right as soon as the tap returns.
  Tap("panel/buttons/btn_confirm");
  EXPECT_EQ(Settings().paperMode, toPaper);
  EXPECT_FALSE(Settings().colorMode);
  EXPECT_EQ(OnDisk("paperMode"), toPaper ? "true" : "false");
  EXPECT_FALSE(game.HasSavedGame());
  {
    // The writer thread was already flushed by the OnDisk call above. Moved ahead of it, this read
    // could still find the old game.
    std::ifstream in(data->FilePath(game));
    std::stringstream text;
    text << in.rdbuf();
    EXPECT_NE(text.str().find("\"levelId\":\"\""), std::string::npos) << "the cleared game is saved: " << text.str();
  }
  EXPECT_EQ(system->StackCount(), 0u);
  // The scene change needs further frames, so the active scene is checked after them.
  Settle();
  EXPECT_EQ(engine::SceneManager::ActiveSceneName(), "MainGame");
  EXPECT_EQ(system->StackCount(), 0u);
}

INSTANTIATE_TEST_SUITE_P(Modes, ModeSwitchTest, ::testing::Values(true, false),
                         [](const auto& info) { return info.param ? "PaperOn" : "PaperOff"; });

}  // namespace
}  // namespace game
