/*
 * Keeps the switches in two stores, a constant vector of built-in ones and a list that
 * registrations join and leave, and searches both as one table. An entry holds no value itself:
 * Get and Set reach into the UserSettingData they are given, through a member pointer for a
 * built-in switch and through a map by key for a registered one. The registered list has no lock,
 * so calls that touch it belong on one thread.
 */
#include "data/SettingsTable.h"

#include <algorithm>
#include <utility>

#include "base/Log.h"
#include "data/UserSettingData.h"
#include "game/Signals.h"
#include "records/JsonSchema.h"

namespace game {

// Position here fixes the place in the file, while .order sorts only popup rows: showDpad stands
// after autoCheck, yet its order 5 puts its row ahead of autoFillX at 6.
const std::vector<SettingEntry>& SettingsTable::BuiltIn() {
  using S = UserSettingData;
  // File order of the record: a new switch goes at the end of this list.
  static const std::vector<SettingEntry> kEntries = {
      {.key = "enableSound",
       .member = &S::enableSound,
       .name = "sound",
       .label = "Sound",
       .popups = kMenuPopup,
       .order = 1},
      {.key = "enableMusic",
       .member = &S::enableMusic,
       .name = "music",
       .label = "Music",
       .popups = kMenuPopup,
       .order = 2},
      // Boot's own flag; no popup shows it.
      {.key = "playTutorial", .member = &S::playTutorial},
      {.key = "colorMode",
       .member = &S::colorMode,
       .name = "color_mode",
       .label = "Color Mode",
       .onText = "Map Color",
       .offText = "Highlight Color",
       .popups = kInGamePopup,
       .order = 3,
       .hiddenInPaperMode = true},
      // Switching restarts the level, so the row opens a confirmation instead.
      {.key = "paperMode",
       .member = &S::paperMode,
       .name = "paper_mode",
       .label = "Paper Mode",
       .popups = kInGamePopup,
       .order = 4,
       .pressToggles = false},
      {.key = "autoFillX",
       .member = &S::autoFillX,
       .name = "auto_fill",
       .label = "Auto Fill",
       .popups = kInGamePopup,
       .order = 6,
       .hiddenInPaperMode = true},
      {.key = "autoCheck",
       .member = &S::autoCheck,
       .name = "auto_check",
       .label = "Auto Check",
       .popups = kInGamePopup,
       .order = 7,
       .hiddenInPaperMode = true},
      {.key = "showDpad",
       .member = &S::showDpad,
       .name = "dpad",
       .label = "D-Pad",
       .onText = "Show",
       .offText = "Hide",
       .popups = kInGamePopup,
       .order = 5},
      {.key = "enableVibration",
       .member = &S::enableVibration,
       .name = "vibration",
       .label = "Vibration",
       .popups = kInGamePopup | kMenuPopup,
       .order = 8},
      {.key = "enableSelectionVibration",
       .member = &S::enableSelectionVibration,
       .name = "selection_vibration",
       .label = "Selection Vibration",
       .popups = kInGamePopup,
       .order = 9,
       .enabledBy = "enableVibration"},
      // Stops the looping decoration for good.
      {.key = "reduceMotion",
       .member = &S::reduceMotion,
       .name = "reduce_motion",
       .label = "Reduce Motion",
       .popups = kMenuPopup,
       .order = 10,
       .writtenOnlyWhenOn = true},
  };
  return kEntries;
}

std::list<SettingsTable::Registration>& SettingsTable::Registered() {
  static std::list<Registration> registered;
  return registered;
}

std::vector<const SettingEntry*> SettingsTable::All() {
  std::vector<const SettingEntry*> all;
  for (const SettingEntry& e : BuiltIn()) all.push_back(&e);
  for (const Registration& r : Registered()) all.push_back(&r.entry);
  return all;
}

std::vector<const SettingEntry*> SettingsTable::RowsOf(SettingPopups popup) {
  std::vector<const SettingEntry*> rows = All();
  // popups is a bit mask: enableVibration carries 1 | 2 = 3 and stays for either popup,
  // playTutorial carries 0 and is dropped.
  std::erase_if(rows, [popup](const SettingEntry* e) { return !e->ShownIn(popup); });
  std::stable_sort(rows.begin(), rows.end(),
                   [](const SettingEntry* a, const SettingEntry* b) { return a->order < b->order; });
  return rows;
}

const SettingEntry* SettingsTable::Find(std::string_view key) {
  for (const SettingEntry& e : BuiltIn()) {
    if (e.key == key) return &e;
  }
  for (const Registration& r : Registered()) {
    if (r.entry.key == key) return &r.entry;
  }
  return nullptr;
}

const SettingEntry* SettingsTable::FindRegistered(std::string_view key) {
  // The exact pass covers the whole list first, so an earlier entry that differs only in case can
  // not win over the exact one.
  for (const Registration& r : Registered()) {
    if (r.entry.key == key) return &r.entry;
  }
  for (const Registration& r : Registered()) {
    if (json_detail::EqualsIgnoreCase(r.entry.key, key)) return &r.entry;
  }
  return nullptr;
}

base::Connection SettingsTable::Register(SettingEntry entry) {
  // A member would steer Get and Set past the by-key map, which is where WriteFields finds the
  // registered switches.
  if (entry.member || entry.key.empty()) {
    base::Log::Error("[Settings] a registered switch needs a key and no record member: '{0}'", entry.key);
    return {};
  }
  // A name the record already reads (in any case) would be read twice.
  const bool serializers = json_detail::EqualsIgnoreCase(entry.key, "UpdatedAt") ||
                           json_detail::EqualsIgnoreCase(entry.key, "Version") || entry.key == "$type";
  // FindRegistered ignores case, so "FOO" is refused while "foo" is registered. The schema lookup
  // covers the built-in switches and also plain fields such as highlightColor.
  if (serializers || FindRegistered(entry.key) || UserSettingData::JsonSchema().Find(entry.key)) {
    base::Log::Error("[Settings] switch '{0}' is already declared", entry.key);
    return {};
  }
  // Ids start at 1 and are not handed out again, so an old connection can not remove a later
  // registration of the same key.
  static std::uint64_t nextId = 0;
  const std::uint64_t id = ++nextId;
  Registered().push_back({id, std::move(entry)});
  return base::Connection(&SettingsTable::Unregister, nullptr, id);
}

// Pointers to the removed entry dangle from here on. The switch's value stays in the record's
// registeredSwitches, so registering the key again picks it up.
void SettingsTable::Unregister(void*, std::uint64_t id) {
  Registered().remove_if([id](const Registration& r) { return r.id == id; });
}

bool SettingEntry::Get(const UserSettingData& settings) const {
  if (member) return settings.*member;
  // A lookup with find adds nothing to the map, so a switch that was never set stays out of the
  // file and keeps following defaultValue.
  const auto it = settings.registeredSwitches.find(key);
  return it == settings.registeredSwitches.end() ? defaultValue : it->second;
}

void SettingEntry::Set(UserSettingData& settings, bool on) const {
  if (member) {
    settings.*member = on;
  } else {
    settings.registeredSwitches[key] = on;
  }
}

namespace settings {

// The value is set before the save and announced last, so a listener that reads the record sees
// the new state. pressToggles and enabledBy are not consulted here; the caller checks them before
// calling.
bool Toggle(UserSettingData& settings, const SettingEntry& entry) {
  const bool on = !entry.Get(settings);
  entry.Set(settings, on);
  settings.Save(true);
  AnnounceChange(entry.key);
  return on;
}

// The signal gets its own copy of the key, since the view may point at text that ends sooner.
void AnnounceChange(std::string_view key) { SignalHub::Emit(SettingChangedSignal{std::string(key)}); }

}  // namespace settings

}  // namespace game
