/*
 * Tells the player that records could not be read, then saves the fresh ones in their place. A
 * signed-in player is offered a cloud restore; without a sign-in a plain notice appears. The
 * restore is a single SyncUserDataJob held in a static slot and started from the popup's button,
 * and its outcome comes back through TellRestoreResult.
 */
#include "scenes/DamagedRecordNotice.h"

#include <memory>

#include "base/Locator.h"
#include "base/Log.h"
#include "data/DataSystem.h"
#include "data/UserSettingData.h"
#include "popups/ConfirmPopup.h"
#include "popups/PopupSystem.h"
#include "records/RemoteConfigData.h"
#include "services/cloud/SyncUserDataJob.h"

namespace game {
namespace {

std::unique_ptr<SyncUserDataJob>& Restoring() {
  static std::unique_ptr<SyncUserDataJob> job;
  return job;
}

void TellRestoreResult(core::Job& job) {
  // The cast holds because this handler is attached only to the job RestoreFromCloud makes.
  const bool merged = static_cast<SyncUserDataJob&>(job).MergedCloudCopy();
  base::Log::Info("[DamagedRecordNotice] Restore from cloud {0}", merged ? "merged the cloud copy" : "found no copy");
  if (auto* popups = base::Locator<PopupSystem>::Instance()) {
    popups->Show<NoticePopup>().data =
        std::string(merged ? DamagedRecordNotice::kRestoredMessage : DamagedRecordNotice::kNotRestoredMessage);
  }
}

}  // namespace

std::vector<std::string> DamagedRecordNotice::DamagedRecords(const DataSystem& data) {
  std::vector<std::string> names;
  for (const std::string& name : data.UnreadableAtLoad()) {
    if (name != RemoteConfigData::kFullName) names.push_back(name);
  }
  return names;
}

bool DamagedRecordNotice::ShowIfNeeded(DataSystem& data, PopupSystem& popups) {
  const std::vector<std::string> damaged = DamagedRecords(data);
  if (damaged.empty()) return false;
  for (const std::string& name : damaged)
    base::Log::Warning("[DamagedRecordNotice] Told the player {0} was set aside", name);
  // A missing id and an empty one both count as not signed in.
  const bool signedIn = !data.Get<UserSettingData>().userStoreId.value_or("").empty();
  if (signedIn) {
    ConfirmPopup::Data notice;
    notice.message = kCloudMessage;
    notice.yesString = kRestoreLabel;
    notice.noString = kLaterLabel;
    notice.onYes = [] { RestoreFromCloud(); };
    popups.Show<ConfirmPopup>().data = notice;
  } else {
    popups.Show<NoticePopup>().data = std::string(kMessage);
  }
  // The fresh records go to disk now, which keeps the damaged files aside: the next start reads them
  // and has nothing to tell.
  bool common = false;
  // A name that matches no data class cannot be saved alone, so one SaveAll after the loop covers
  // it.
  for (const std::string& name : damaged) {
    if (const DataClass* cls = DataClasses::Find(name))
      data.GetData(*cls).Save(false);
    else
      common = true;
  }
  if (common) data.SaveAll();
  return true;
}

void DamagedRecordNotice::RestoreFromCloud() {
  auto& job = Restoring();
  // A completed job may still have jobs running, and the assignment below would destroy it under
  // them, so both must be over before a new restore.
  if (job && (!job->IsComplete() || job->RunningJobs() > 0)) {
    base::Log::Info("[DamagedRecordNotice] A restore is already under way");
    return;
  }
  job = std::make_unique<SyncUserDataJob>(false);
  // Attached before Start, so a restore that ends at once is still told.
  job->OnCompleted.Add(base::Delegate<void(core::Job&)>(&TellRestoreResult));
  base::Log::Info("[DamagedRecordNotice] Restoring from cloud");
  job->Start();
}

SyncUserDataJob* DamagedRecordNotice::LastRestore() { return Restoring().get(); }

void DamagedRecordNotice::ResetForTests() { Restoring().reset(); }

}  // namespace game
