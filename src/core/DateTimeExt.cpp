#include "core/DateTimeExt.h"

#include "records/RecordClock.h"

namespace core {

// One clock for the game and its records, kept by the records module.
DateTimeExt::Clock::time_point DateTimeExt::Now() { return game::RecordClock::Now(); }

std::int64_t DateTimeExt::UnixSeconds() { return game::RecordClock::UnixSeconds(); }

std::int64_t DateTimeExt::DaysSinceEpoch() { return game::RecordClock::DaysSinceEpoch(); }

void DateTimeExt::SetClock(std::function<Clock::time_point()> clock) { game::RecordClock::Set(std::move(clock)); }

}  // namespace core
