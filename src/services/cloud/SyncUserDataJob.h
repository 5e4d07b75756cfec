#pragma once
// Keeps the inventory in step with its cloud copy: download, merge, save, upload — once when the job
// runs (it completes after the merge; the upload is not awaited) and again after every win that raises
// the number of completed levels. A download that answers with no stored copy skips the merge but still
// uploads, so a new account gets its first cloud copy; a failed download sends nothing. Nothing happens
// while no account id is stored. The job stays bound to
// WinGameSignal until it is destroyed; the boot keeps it for the process. One made with
// followWins = false syncs once (a restore the player asked for).
#include <memory>
#include <vector>

#include "base/Connection.h"
#include "core/CoroutineJob.h"
#include "game/Signals.h"
#include "engine/Routine.h"
#include "services/cloud/UploadUserDataJob.h"

namespace game {

class DataSystem;
class UserInventoryData;
class UserSettingData;

class SyncUserDataJob : public core::CoroutineJob {
 public:
  explicit SyncUserDataJob(bool followWins = true) : _followWins(followWins) {}
  ~SyncUserDataJob() override;

  std::string Name() const override { return "SyncUserDataJob"; }

  // Seconds the download may take; tests shorten it.
  double downloadTimeoutSeconds = 10.0;
  // Seconds each upload may take.
  double uploadTimeoutSeconds = UploadUserDataJob::kTimeoutSeconds;

  // Download and upload jobs still referenced by a synchronisation, for tests.
  std::size_t RunningJobs() const;
  // The last synchronisation merged a cloud copy into the inventory.
  bool MergedCloudCopy() const { return _merged; }

 protected:
  engine::Routine ExecuteCoroutine() override;

 private:
  void OnGameWon(const WinGameSignal& signal);
  engine::Routine _SyncUserData();  // NOLINT(bugprone-reserved-identifier): the sync routine's known name
  // Jobs are kept here rather than in routine frames, so stopping a routine never destroys a job from
  // inside the scheduler.
  template <class T>
  std::shared_ptr<T> Keep(std::shared_ptr<T> job);

  UserSettingData* _settings = nullptr;
  UserInventoryData* _inventory = nullptr;
  int _completedLevelCount = 0;
  bool _followWins = true;
  bool _merged = false;
  base::Connection _gameWon;
  std::vector<std::shared_ptr<core::CoroutineJob>> _jobs;
  std::vector<engine::RoutineHandle> _syncs;
};

}  // namespace game
