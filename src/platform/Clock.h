#pragma once
// Time sources: a monotonic clock for the frame loop, and the calendar clock (UTC and local) for
// records. Tests can pin the calendar clock.
#include <cstdint>
#include <optional>

namespace platform {

class Clock {
 public:
  // Seconds from an arbitrary start, monotonic.
  static double MonotonicSeconds();
  // Seconds since 1970-01-01 UTC (fractional).
  static double UtcNowSeconds();
  // Local wall-clock seconds since 1970-01-01 (UTC seconds plus the local offset).
  static double LocalNowSeconds();
  // Fixes the calendar clock (UTC seconds) for tests; nullopt returns to the real clock.
  static void SetFixedUtc(std::optional<double> utcSeconds);
  static void SetFixedLocalOffset(std::optional<double> seconds);
};

}  // namespace platform
