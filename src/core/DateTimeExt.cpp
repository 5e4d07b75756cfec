/*
 * Reads the replacement clock when one is set, otherwise the system clock, and rounds down to
 * whole seconds or days.
 */
#include "core/DateTimeExt.h"

namespace core {
namespace {

std::function<DateTimeExt::Clock::time_point()>& Override() {
  static std::function<DateTimeExt::Clock::time_point()> clock;
  return clock;
}

}  // namespace

DateTimeExt::Clock::time_point DateTimeExt::Now() { return Override() ? Override()() : Clock::now(); }

std::int64_t DateTimeExt::UnixSeconds() {
  // floor also rounds down before 1970: half a second earlier gives -1, not 0.
  return std::chrono::floor<std::chrono::seconds>(TimeSinceEpoch()).count();
}

std::int64_t DateTimeExt::DaysSinceEpoch() {
  return std::chrono::floor<std::chrono::days>(TimeSinceEpoch()).count();
}

void DateTimeExt::SetClock(std::function<Clock::time_point()> clock) { Override() = std::move(clock); }

}  // namespace core
