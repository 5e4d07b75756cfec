/*
 * Reads time from the standard clocks, with the calendar side replaceable by two process-wide
 * overrides; local time is built on the UTC reading, so pinning UTC moves both.
 */
#include "platform/Clock.h"

#include <chrono>
#include <ctime>

namespace platform {
namespace {
std::optional<double> gFixedUtc;
std::optional<double> gFixedOffset;

double LocalOffsetSeconds(std::time_t t) {
  std::tm local{}, utc{};
  localtime_r(&t, &local);
  gmtime_r(&t, &utc);
  // mktime reads both as local time, so their difference is the offset: 14:00 against 12:00 gives
  // 7200. Without the same daylight flag, the result would be off while summer time is in force.
  utc.tm_isdst = local.tm_isdst;
  return std::difftime(std::mktime(&local), std::mktime(&utc));
}
}  // namespace

double Clock::MonotonicSeconds() {
  using namespace std::chrono;
  static const auto start = steady_clock::now();
  return duration<double>(steady_clock::now() - start).count();
}

double Clock::UtcNowSeconds() {
  if (gFixedUtc) return *gFixedUtc;
  using namespace std::chrono;
  return duration<double>(system_clock::now().time_since_epoch()).count();
}

double Clock::LocalNowSeconds() {
  const double utc = UtcNowSeconds();
  const double offset = gFixedOffset ? *gFixedOffset : LocalOffsetSeconds(static_cast<std::time_t>(utc));
  return utc + offset;
}

void Clock::SetFixedUtc(std::optional<double> utcSeconds) { gFixedUtc = utcSeconds; }
void Clock::SetFixedLocalOffset(std::optional<double> seconds) { gFixedOffset = seconds; }

}  // namespace platform
