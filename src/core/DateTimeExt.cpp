#include "core/DateTimeExt.h"

#include "base/RecordClock.h"

namespace core {

// One clock for the game and its records, kept by the records module.
DateTimeExt::Clock::time_point DateTimeExt::Now() { return base::RecordClock::Now(); }

std::int64_t DateTimeExt::UnixSeconds() { return base::RecordClock::UnixSeconds(); }

std::int64_t DateTimeExt::DaysSinceEpoch() { return base::RecordClock::DaysSinceEpoch(); }

void DateTimeExt::SetClock(std::function<Clock::time_point()> clock) { base::RecordClock::Set(std::move(clock)); }

}  // namespace core
