/*
 * Resets the rating record when the app version stored in it differs from the running one.
 */
#include "services/RateJob.h"

#include "base/Locator.h"
#include "base/Log.h"
#include "data/DataSystem.h"
#include "data/UserRateData.h"
#include "platform/AppInfo.h"

namespace game {

void RateJob::Execute() {
  auto* data = base::Locator<DataSystem>::Instance();
  if (!data) {
    base::Log::Warning("[Rate] No records; the rating state is not checked");
    return;
  }
  auto& rate = data->Get<UserRateData>();
  const std::string version = platform::AppInfo::VersionText();
  // An absent version equals no text, so a first start resets too. Any difference counts, a
  // downgrade included.
  if (rate.currentVersion == version) return;
  base::Log::Info("[Rate] New version {0} (was {1}): the rating prompt starts over", version,
                  rate.currentVersion.value_or("none"));
  rate.Reset();
  rate.Save();
}

}  // namespace game
