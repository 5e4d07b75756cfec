/*
 * Runs one download, merge, save and upload pass at start, then starts another from the win signal
 * when the completed-level count has changed. ExecuteCoroutine must run first, because it fills
 * the record pointers and the starting count that OnGameWon and the sync routine use. Jobs sit in
 * one list and the routines started by wins in another, so the destructor can stop those routines
 * while the jobs outlive their frames.
 */
#include "services/cloud/SyncUserDataJob.h"

#include <algorithm>

#include "base/Locator.h"
#include "base/Log.h"
#include "core/Runner.h"
#include "data/DataSystem.h"
#include "records/UserInventoryData.h"
#include "data/UserSettingData.h"
#include "services/cloud/CrashReport.h"
#include "services/cloud/DownloadUserDataJob.h"
#include "services/cloud/UploadUserDataJob.h"

namespace game {

// Routines started by OnGameWon work on this object's members, so the ones still running must stop
// before those members go away.
SyncUserDataJob::~SyncUserDataJob() {
  for (const auto& handle : _syncs) {
    if (handle.IsRunning()) core::Runner::StopCoroutine(handle);
  }
}

std::size_t SyncUserDataJob::RunningJobs() const {
  return static_cast<std::size_t>(
      std::count_if(_jobs.begin(), _jobs.end(), [](const auto& job) { return !job->IsComplete(); }));
}

// Finished jobs are dropped only when this list is their last owner (use_count of 1); a routine
// still reading a job's Response keeps it listed. Pruning happens here, so a finished job can stay
// until the next call.
template <class T>
std::shared_ptr<T> SyncUserDataJob::Keep(std::shared_ptr<T> job) {
  std::erase_if(_jobs, [](const auto& j) { return j->IsComplete() && j.use_count() == 1; });
  _jobs.push_back(job);
  return job;
}

engine::Routine SyncUserDataJob::ExecuteCoroutine() {
  auto* data = base::Locator<DataSystem>::Instance();
  if (!data) {
    base::Log::Warning("[SyncUserDataJob] No records, cloud save is off");
    co_return;
  }
  _settings = &data->Get<UserSettingData>();
  _inventory = &data->Get<UserInventoryData>();
  _completedLevelCount = static_cast<int>(_inventory->completedLevelIds.size());
  if (_followWins) _gameWon = core::SignalHub::Bind<WinGameSignal>(this, &SyncUserDataJob::OnGameWon);
  co_await _SyncUserData();
}

void SyncUserDataJob::OnGameWon(const WinGameSignal&) {
  const int count = static_cast<int>(_inventory->completedLevelIds.size());
  // Replaying a completed level leaves the count alone: 12 to 12 returns here, 12 to 13 starts a
  // sync.
  if (count == _completedLevelCount) return;
  _completedLevelCount = count;
  std::erase_if(_syncs, [](const auto& handle) { return !handle.IsRunning(); });
  _syncs.push_back(core::Runner::StartCoroutine(_SyncUserData()));
}

engine::Routine SyncUserDataJob::_SyncUserData() {
  // The id is read afresh on each pass, so a sign-in that succeeds after boot takes effect at the
  // next counted win.
  const std::string userId = _settings->userStoreId.value_or("");
  _merged = false;
  if (userId.empty()) co_return;
  if (auto* crash = base::Locator<ICrashReport>::Instance()) crash->SetUserId(userId);

  auto download = Keep(std::make_shared<DownloadUserDataJob>());
  download->timeoutSeconds = downloadTimeoutSeconds;
  co_await download->StartAndWait();

  // No answer, an error or an unreadable body: the service's copy is unknown, so nothing is sent.
  if (!download->Response) co_return;
  if (download->Response->data) {
    _inventory->Merge(*download->Response->data);
    _inventory->Save();
    _merged = true;
  }
  // An account the service knows nothing of gets its first cloud copy now; otherwise a new player's
  // progress would never leave the device.
  auto upload = Keep(std::make_shared<UploadUserDataJob>(true));
  upload->timeoutSeconds = uploadTimeoutSeconds;
  // The entry in _jobs keeps the upload alive once this routine's frame is gone.
  upload->Start();
}

}  // namespace game
