#pragma once
// The clock records are stamped and day-numbered by: the system clock unless replaced. It sits below
// the engine so the server's records read the same time as the game's; core::DateTimeExt is the
// game's name for it and replaces it for tests.
#include <chrono>
#include <cstdint>
#include <functional>

namespace base {

class RecordClock {
 public:
  using Clock = std::chrono::system_clock;

  static Clock::time_point Now();
  // Whole seconds (Unix time).
  static std::int64_t UnixSeconds();
  // Whole UTC days since the epoch.
  static std::int64_t DaysSinceEpoch();

  // nullptr restores the system clock.
  static void Set(std::function<Clock::time_point()> clock);
};

}  // namespace base
