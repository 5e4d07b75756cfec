/*
 * Derives seconds and day numbers from Now(), which asks one shared replaceable function first and
 * the system clock when that function is empty.
 */
#include "base/RecordClock.h"

namespace base {
namespace {

std::function<RecordClock::Clock::time_point()>& Override() {
  static std::function<RecordClock::Clock::time_point()> clock;
  return clock;
}

}  // namespace

RecordClock::Clock::time_point RecordClock::Now() { return Override() ? Override()() : Clock::now(); }

std::int64_t RecordClock::UnixSeconds() {
  // Floor keeps times before the epoch in order: -0.5 s becomes -1, not 0.
  return std::chrono::floor<std::chrono::seconds>(Now().time_since_epoch()).count();
}

std::int64_t RecordClock::DaysSinceEpoch() {
  return std::chrono::floor<std::chrono::days>(Now().time_since_epoch()).count();
}

void RecordClock::Set(std::function<Clock::time_point()> clock) { Override() = std::move(clock); }

}  // namespace base
