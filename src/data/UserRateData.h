#pragma once
// State of the rating prompt: wins since the last reset, when it may show next, and whether the player
// has rated or waived it for this version.
#include <cstdint>
#include <optional>
#include <string>

#include "records/Data.h"

namespace game {

class RateConfig;

enum class RateStatus : std::int32_t {
  NotShowYet = 0,
  WaiveOnThisVersion = 1,
  Rated = 2,
};

const char* RateStatusName(RateStatus status);

class UserRateData final : public DataRecord<UserRateData> {
 public:
  static constexpr const char* kFullName = "Game.UserRateData";
  static constexpr std::int64_t kSecondsPerDay = 86400;

  std::int32_t winGame = 0;
  // Unix seconds the waiting time counts from (may lie in the future after "later").
  std::int64_t lastShowTime = 0;
  std::optional<std::string> currentVersion;
  std::int32_t minTimeToShow = 0;
  RateStatus status = RateStatus::NotShowYet;

  game::DataType DataType() const override { return game::DataType::SeparatedShared; }

  // Reads minWinGame from the stored remote configuration of the system this record belongs to (the
  // built-in default when it belongs to none) and logs why it says no.
  bool CanShowRate() const;
  bool CanShowRate(const RateConfig& rate, std::int64_t now) const;

  // A new app version: counters restart, the prompt waits 7 to 14 whole days from now.
  void Reset();
  void Reset(std::int64_t now, const std::string& version, int waitDays);

  static const ObjectSchema<UserRateData>& JsonSchema();
};

}  // namespace game
