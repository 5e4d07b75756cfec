#pragma once
// Tells the player, once, that part of their progress could not be read at start and a fresh record
// took its place (the damaged file is kept aside, never written over). A signed-in player is offered
// their cloud copy: a download and merge, as the boot's sync does.
//
//   DamagedRecordNotice::ShowIfNeeded(data, popups);   // once the first screen is up
#include <string>
#include <vector>

namespace game {

class DataSystem;
class PopupSystem;
class SyncUserDataJob;

class DamagedRecordNotice {
 public:
  static constexpr const char* kMessage =
      "We couldn't read part of your progress on this device, so we set it aside and started that part fresh.";
  static constexpr const char* kCloudMessage =
      "We couldn't read part of your progress on this device, so we set it aside and started that part fresh. "
      "Your cloud copy can bring back the levels you solved.";
  static constexpr const char* kRestoreLabel = "Restore from cloud";
  static constexpr const char* kLaterLabel = "Not now";
  static constexpr const char* kRestoredMessage = "Your solved levels are back from the cloud.";
  static constexpr const char* kNotRestoredMessage =
      "We couldn't reach your cloud copy. It will be merged the next time the game starts online.";

  // The player's records among the files `data` could not read at its last load (remote settings are
  // fetched again and do not count).
  static std::vector<std::string> DamagedRecords(const DataSystem& data);

  // Shows the notice when the last load set a player record aside, then saves the fresh records so
  // the damaged files are kept aside now and the next start does not tell it again. True when shown.
  static bool ShowIfNeeded(DataSystem& data, PopupSystem& popups);

  // Downloads and merges the cloud copy, then tells the player how it went. Ignored while one runs.
  static void RestoreFromCloud();
  // The restore under way or last finished; null before the first.
  static SyncUserDataJob* LastRestore();
  static void ResetForTests();
};

}  // namespace game
