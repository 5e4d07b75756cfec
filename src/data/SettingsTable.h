#pragma once
// The player's on/off settings, each declared once: its key (the record's JSON member and the key of
// SettingChangedSignal), where the record keeps it, how the settings popups show it, and the one way
// a press changes it (flip, save with change notification, announce).
//
// A new switch is one entry in the built-in list (SettingsTable.cpp) next to its record member, or,
// from outside this module, one Register call: a registered switch has no member and the record keeps
// it by key, written after the record's own fields.
//
//   if (signal.key == setting_keys::kShowDpad) RefreshDpad();        // a consumer
//   settings::Toggle(record, *SettingsTable::Find("autoCheck"));      // a settings row
#include <cstdint>
#include <list>
#include <string>
#include <string_view>
#include <vector>

#include "base/Connection.h"

namespace game {

class UserSettingData;

// The keys consumers listen for. Switches are listed in the table; the highlight colour is a setting
// of its own popup and shares the change signal.
namespace setting_keys {
inline constexpr std::string_view kEnableSound = "enableSound";
inline constexpr std::string_view kEnableMusic = "enableMusic";
inline constexpr std::string_view kColorMode = "colorMode";
inline constexpr std::string_view kPaperMode = "paperMode";
inline constexpr std::string_view kAutoFillX = "autoFillX";
inline constexpr std::string_view kAutoCheck = "autoCheck";
inline constexpr std::string_view kShowDpad = "showDpad";
inline constexpr std::string_view kEnableVibration = "enableVibration";
inline constexpr std::string_view kEnableSelectionVibration = "enableSelectionVibration";
inline constexpr std::string_view kHighlightColor = "highlightColor";
inline constexpr std::string_view kReduceMotion = "reduceMotion";
}  // namespace setting_keys

// Which settings popups show a switch as a row.
enum SettingPopups : unsigned {
  kNoPopup = 0,
  kInGamePopup = 1,  // the game screen's: row "row_<name>" with text "txt_<name>", reading "Label: value"
  kMenuPopup = 2,    // the main menu's: button "btn_<name>", reading "Label value"
};

struct SettingEntry {
  std::string key;
  // Null for a registered switch: the record keeps it by key.
  bool UserSettingData::*member = nullptr;
  // A registered switch's value before it was ever set; members carry their own.
  bool defaultValue = false;
  // Node names in the popups (see SettingPopups).
  std::string name;
  std::string label;
  std::string onText = "On";
  std::string offText = "Off";
  unsigned popups = kNoPopup;
  // Place among a popup's rows, smaller first; equal places keep table order. The record keeps table
  // order, so a row can move without changing the file.
  int order = 1000;
  // Paper mode hides mistakes until the board is full; rows that would reveal them go while it is on.
  bool hiddenInPaperMode = false;
  // Key of the switch that must be on for this row to take presses.
  std::string enabledBy;
  // Not written while off, for a switch added after files without it were saved (they stay the same).
  bool writtenOnlyWhenOn = false;
  // False: a press asks first (the popup's own handler) and the change is made by whoever confirms.
  bool pressToggles = true;

  bool Get(const UserSettingData& settings) const;
  void Set(UserSettingData& settings, bool on) const;
  const std::string& ValueText(bool on) const { return on ? onText : offText; }
  bool ShownIn(SettingPopups popup) const { return (popups & popup) != 0; }
};

class SettingsTable {
 public:
  // The switches the record declares, in its file order. Fixed for the process.
  static const std::vector<SettingEntry>& BuiltIn();
  // Built-in then registered, in table order.
  static std::vector<const SettingEntry*> All();
  // The switches one popup shows, in row order.
  static std::vector<const SettingEntry*> RowsOf(SettingPopups popup);
  // Exact key; null when no switch has it.
  static const SettingEntry* Find(std::string_view key);
  // The registered switch of that key, matched as the record's reader matches names (exact, then
  // regardless of case); null for built-in and unknown keys.
  static const SettingEntry* FindRegistered(std::string_view key);

  // Adds a switch without a record member; it lasts while the connection does. Register before the
  // popups are built and the records load (main thread). An entry with a member, an empty key or a
  // key already in the table is refused (logged) and the connection comes back unbound.
  static base::Connection Register(SettingEntry entry);

 private:
  struct Registration {
    std::uint64_t id;
    SettingEntry entry;
  };
  // A list: entries stay where they are while others come and go.
  static std::list<Registration>& Registered();
  static void Unregister(void* owner, std::uint64_t id);
};

namespace settings {

// What a settings row does when pressed: flip the switch, save the record with change notification,
// then emit SettingChangedSignal with the key. The new value.
bool Toggle(UserSettingData& settings, const SettingEntry& entry);

// Announces a change made elsewhere (the highlight colour picker, a confirmed mode switch).
void AnnounceChange(std::string_view key);

}  // namespace settings

}  // namespace game
