// The settings table: every key a consumer listens for names a switch, the popups get their rows in
// the order players know, and a registered switch travels through the record file like a member.
#include "data/SettingsTable.h"

#include <gtest/gtest.h>

#include "data/UserSettingData.h"
#include "records/JsonDataSerializer.h"

namespace game {
namespace {

// Keeps the row order and turns pointers into names, so a failed comparison prints something
// readable.
std::vector<std::string> Names(const std::vector<const SettingEntry*>& rows) {
  std::vector<std::string> names;
  for (const SettingEntry* e : rows) names.push_back(e->name);
  return names;
}

TEST(SettingsTableTest, EveryListenedKeyIsASwitchOfTheRecord) {
  for (std::string_view key :
       {setting_keys::kEnableSound, setting_keys::kEnableMusic, setting_keys::kColorMode, setting_keys::kPaperMode,
        setting_keys::kAutoFillX, setting_keys::kAutoCheck, setting_keys::kShowDpad, setting_keys::kEnableVibration,
        setting_keys::kEnableSelectionVibration}) {
    const SettingEntry* entry = SettingsTable::Find(key);
    ASSERT_NE(entry, nullptr) << key;
    // The member pointer is applied to a record below, so it must not be null.
    ASSERT_NE(entry->member, nullptr) << key;
    // The entry reads and writes the member it names.
    UserSettingData s;
    const bool before = entry->Get(s);
    // Flipping the current value works whatever the default is. The member and the JSON entry
    // under the same key must both follow.
    entry->Set(s, !before);
    EXPECT_EQ(s.*entry->member, !before) << key;
    EXPECT_EQ(WriteJson(s)[std::string(key)], !before) << key;
  }
  for (const SettingEntry& e : SettingsTable::BuiltIn()) {
    // enabledBy holds the key of another switch, or nothing. A misspelt key would be caught here.
    if (!e.enabledBy.empty()) EXPECT_NE(SettingsTable::Find(e.enabledBy), nullptr) << e.key;
  }
}

// Whole lists are compared, so a missing, extra or moved row fails. The name "vibration" belongs
// to both popups.
TEST(SettingsTableTest, RowsComeInTheirPopupsOrder) {
  EXPECT_EQ(Names(SettingsTable::RowsOf(kInGamePopup)),
            (std::vector<std::string>{"color_mode", "paper_mode", "dpad", "auto_fill", "auto_check", "vibration",
                                      "selection_vibration"}));
  EXPECT_EQ(Names(SettingsTable::RowsOf(kMenuPopup)),
            (std::vector<std::string>{"sound", "music", "vibration", "reduce_motion"}));
}

TEST(SettingsTableTest, ARegisteredSwitchIsWrittenAfterTheRecordAndReadBackInAnyCase) {
  // The table knows this switch until glow is reset further down.
  base::Connection glow = SettingsTable::Register({.key = "glowCells", .defaultValue = true, .name = "glow"});
  ASSERT_TRUE(glow.Connected());
  const SettingEntry* entry = SettingsTable::Find("glowCells");
  ASSERT_NE(entry, nullptr);
  JsonDataSerializer serializer;

  UserSettingData s;
  EXPECT_TRUE(entry->Get(s)) << "its default until set";
  const std::string untouched = serializer.Serialize(s);
  EXPECT_EQ(untouched.find("glowCells"), std::string::npos) << "never set, never written";
  entry->Set(s, false);
  const std::string text = serializer.Serialize(s);
  // A registered switch is written after the record's own settings and before UpdatedAt.
  EXPECT_NE(text.find(R"("levelScrollPositions":{},"glowCells":false,"UpdatedAt")"), std::string::npos) << text;

  // The $type entry tells the serializer which class to build, so it is put in front of the member
  // under test.
  auto read = [&](const std::string& member) {
    return serializer.Deserialize(R"({"$type":"Game.UserSettingData, Tessel",)" + member + "}");
  };
  auto back = read(R"("GLOWCELLS":false)");
  ASSERT_NE(back, nullptr);
  // A cast to a reference throws if the record has another class, where a pointer cast would give
  // null.
  EXPECT_FALSE(entry->Get(dynamic_cast<UserSettingData&>(*back)));
  EXPECT_THROW(read(R"("glowCells":"no")"), JsonReadError) << "a wrong type breaks the record like any member's";

  glow.Reset();
  auto later = read(R"("glowCells":false)");
  ASSERT_NE(later, nullptr);
  // With the switch gone its key is skipped like any unknown one: the record still loads, but the
  // value is not kept.
  EXPECT_TRUE(dynamic_cast<UserSettingData&>(*later).registeredSwitches.empty()) << "unknown once unregistered";
}

}  // namespace
}  // namespace game
