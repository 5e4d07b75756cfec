#pragma once
// Time elapsed since 1970-01-01 00:00 UTC: record timestamps, day numbers of the daily reward.
// Tests replace the clock with SetClock.
#include <chrono>
#include <cstdint>
#include <functional>

namespace core {

class DateTimeExt {
 public:
  using Clock = std::chrono::system_clock;

  static Clock::time_point Now();
  static Clock::duration TimeSinceEpoch() { return Now().time_since_epoch(); }
  // Whole seconds (Unix time).
  static std::int64_t UnixSeconds();
  // Whole UTC days since the epoch.
  static std::int64_t DaysSinceEpoch();

  // nullptr restores the system clock.
  static void SetClock(std::function<Clock::time_point()> clock);
};

}  // namespace core
