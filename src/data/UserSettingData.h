#pragma once
// The player's settings and device-level state. The on/off switches are declared in
// data/SettingsTable.cpp too, which gives them their place in the file and their rows in the popups.
#include <cstdint>
#include <map>
#include <optional>
#include <string>

#include "records/Data.h"
#include "engine/Math.h"

namespace game {

enum class CloudSyncState : std::int32_t {
  NotCheck = 0,
  Syncing = 1,
  DontAllow = 2,
};

class UserSettingData final : public DataRecord<UserSettingData> {
 public:
  static constexpr const char* kFullName = "Game.UserSettingData";
  // NOLINTNEXTLINE(readability-identifier-naming): the record's published name for it
  static constexpr engine::Color kdefaultHighlightColor{0.984f, 0.772f, 0.015f, 1.0f};

  // Sign-in user id, the cloud-save key.
  std::optional<std::string> userStoreId;
  CloudSyncState cloudSyncState = CloudSyncState::NotCheck;
  bool enableSound = true;
  bool enableMusic = true;
  // Set only when the app starts straight into a saved game: skip the in-game tutorial checks.
  bool playTutorial = false;
  // true: cells show the picture's colours; false: the highlight colour.
  bool colorMode = true;
  bool paperMode = false;
  // Automatic marking of finished lines.
  bool autoFillX = true;
  bool autoCheck = true;
  bool showDpad = true;
  bool enableVibration = true;
  bool enableSelectionVibration = false;
  engine::Color highlightColor = kdefaultHighlightColor;
  std::optional<std::string> selectedPackId;
  // Pack id to the vertical scroll position of its level list (1 top, 0 bottom).
  std::map<std::string, float> levelScrollPositions;
  // Looping decoration stays still. Written only when set, so older files read the same.
  bool reduceMotion = false;
  // Switches registered from outside the record (SettingsTable::Register), by key; each is written as
  // a member of its own after the fields above. Read them through their table entry.
  std::map<std::string, bool> registeredSwitches;

  game::DataType DataType() const override { return game::DataType::SeparatedShared; }
  // Loading and saving hand reduceMotion to the engine.
  bool SerializationEvent() const override { return true; }
  void OnLoaded(IDataSystem& system) override;
  void OnSaved(IDataSystem& system) override;

  // The record's own fields; the registered switches are not among them.
  static const ObjectSchema<UserSettingData>& JsonSchema();
  void WriteFields(Json& out) const override;
  bool ReadField(const std::string& name, const Json& value) override;
};

}  // namespace game
