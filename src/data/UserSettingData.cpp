/*
 * Maps the settings record to and from JSON and passes reduceMotion to the engine after loads and
 * saves. Built-in switches go through the schema; registered ones are handled by key beside it.
 */
#include "data/UserSettingData.h"

#include <utility>
#include <vector>

#include "data/ColorConverter.h"
#include "data/SettingsTable.h"
#include "engine/Motion.h"

namespace game {

const ObjectSchema<UserSettingData>& UserSettingData::JsonSchema() {
  using S = UserSettingData;
  // Built once, on first use. The switches sit between two groups of fixed fields, in the order of
  // the built-in list.
  static const ObjectSchema<S> schema = [] {
    std::vector<ObjectSchema<S>::Field> fields = {
        JsonField("userStoreId", &S::userStoreId),
        JsonField("cloudSyncState", &S::cloudSyncState),
    };
    for (const SettingEntry& e : SettingsTable::BuiltIn()) {
      fields.push_back(JsonField(e.key, e.member, e.writtenOnlyWhenOn ? kOmitWhenFalse : kJsonNone));
    }
    fields.push_back(JsonField("highlightColor", &S::highlightColor, kColorHex));
    fields.push_back(JsonField("selectedPackId", &S::selectedPackId));
    fields.push_back(JsonField("levelScrollPositions", &S::levelScrollPositions));
    return ObjectSchema<S>(std::move(fields));
  }();
  return schema;
}

void UserSettingData::OnLoaded(IDataSystem& /*system*/) { engine::Motion::SetReduced(reduceMotion); }

void UserSettingData::OnSaved(IDataSystem& /*system*/) { engine::Motion::SetReduced(reduceMotion); }

// Runs on the saving thread with a copy: it reads the copy's own switches, never the table.
void UserSettingData::WriteFields(Json& out) const {
  JsonSchema().Write(*this, out);
  for (const auto& [key, on] : registeredSwitches) out[key] = on;
}

bool UserSettingData::ReadField(const std::string& name, const Json& value) {
  // The record's own fields take precedence; false tells the caller that neither they nor a
  // registered switch has this name.
  if (JsonSchema().ReadMember(name, value, *this)) return true;
  const SettingEntry* entry = SettingsTable::FindRegistered(name);
  if (!entry) return false;
  bool on = entry->defaultValue;
  try {
    JsonValue<bool>::Read(value, on, kJsonNone);
  } catch (const JsonReadError& e) {
    // Rethrown with the key in front, so the message tells which switch had the bad value.
    throw JsonReadError("member '" + entry->key + "': " + e.what());
  }
  // Set stores under the entry's spelling: "FOO" in the file lands in registeredSwitches as "foo"
  // if that is the registered key.
  entry->Set(*this, on);
  return true;
}

}  // namespace game
