/*
 * Decides whether the rating prompt may show and starts its waiting period again. CanShowRate
 * gathers the configuration and the clock, then hands them to the overload that does the checks;
 * Reset is split the same way, so the second overload of each works from its arguments and the
 * record alone.
 */
#include "data/UserRateData.h"

#include <random>

#include "core/DateTimeExt.h"
#include "base/Log.h"
#include "data/IDataSystem.h"
#include "records/RateConfig.h"
#include "records/RemoteConfigData.h"
#include "platform/AppInfo.h"

namespace game {

const char* RateStatusName(RateStatus status) {
  switch (status) {
    case RateStatus::NotShowYet: return "NotShowYet";
    case RateStatus::WaiveOnThisVersion: return "WaiveOnThisVersion";
    case RateStatus::Rated: return "Rated";
  }
  // Reached when the stored number matches none of the enumerators.
  return "Unknown";
}

bool UserRateData::CanShowRate() const {
  const std::int64_t now = core::DateTimeExt::UnixSeconds();
  if (IDataSystem* system = System()) return CanShowRate(system->Get<RemoteConfigData>().rate, now);
  return CanShowRate(RateConfig(), now);
}

// Status is checked first, then wins, then time, and the first failure ends it. A waived or rated
// status blocks the prompt until Reset puts NotShowYet back.
bool UserRateData::CanShowRate(const RateConfig& rate, std::int64_t now) const {
  if (status == RateStatus::WaiveOnThisVersion || status == RateStatus::Rated) {
    base::Log::Info(std::string("[Rate] Failed: Status is ") + RateStatusName(status));
    return false;
  }
  if (winGame < rate.minWinGame) {
    base::Log::Info("[Rate] Failed: winGame [{0}] < kMinWinGame [{1}]", winGame, rate.minWinGame);
    return false;
  }
  // A lastShowTime in the future makes diff negative, so the wait runs on past that moment. With
  // both fields at their initial 0, time is no obstacle.
  const std::int64_t diff = now - lastShowTime;
  if (diff >= minTimeToShow) {
    base::Log::Info("[Rate] Success!");
    return true;
  }
  base::Log::Info("[Rate] Failed: currentTime [{0}] - lastShowTime [{1}] = [{2}] < kMinTimeToShow [{3}]", now,
                  lastShowTime, diff, minTimeToShow);
  return false;
}

void UserRateData::Reset() {
  static std::mt19937 random{std::random_device{}()};
  // Both ends are included, so 7 and 14 can come up.
  std::uniform_int_distribution<int> days(7, 14);
  Reset(core::DateTimeExt::UnixSeconds(), platform::AppInfo::VersionText(), days(random));
}

void UserRateData::Reset(std::int64_t now, const std::string& version, int waitDays) {
  winGame = 0;
  lastShowTime = now;
  status = RateStatus::NotShowYet;
  currentVersion = version;
  // The product is computed in 64 bits and then narrowed: 14 days give 1209600 seconds, well
  // within 32 bits.
  minTimeToShow = static_cast<std::int32_t>(waitDays * kSecondsPerDay);
}

const ObjectSchema<UserRateData>& UserRateData::JsonSchema() {
  static const ObjectSchema<UserRateData> schema{
      JsonField("winGame", &UserRateData::winGame),
      JsonField("lastShowTime", &UserRateData::lastShowTime),
      JsonField("currentVersion", &UserRateData::currentVersion),
      JsonField("minTimeToShow", &UserRateData::minTimeToShow),
      JsonField("status", &UserRateData::status),
  };
  return schema;
}

}  // namespace game
