/*
 * Checks that a clock injected through SetClock drives both time functions, and that each drops an
 * unfinished unit.
 */
#include "core/DateTimeExt.h"

#include <gtest/gtest.h>

namespace core {
namespace {

TEST(DateTimeExt, SecondsAndDaysCountWholeUnitsSinceTheEpoch) {
  struct Case {
    std::int64_t milliseconds;
    std::int64_t seconds;
    std::int64_t days;
  };
  // 86,399,999 ms is one millisecond short of a day, hence 86,399 seconds and day 0.
  const Case cases[] = {
      {0, 0, 0},
      {999, 0, 0},
      {86'399'999, 86'399, 0},
      {86'400'000, 86'400, 1},
      {1'700'000'000'500, 1'700'000'000, 19'675},
  };
  for (const auto& c : cases) {
    DateTimeExt::SetClock(
        [ms = c.milliseconds] { return DateTimeExt::Clock::time_point(std::chrono::milliseconds(ms)); });
    EXPECT_EQ(DateTimeExt::UnixSeconds(), c.seconds) << c.milliseconds;
    EXPECT_EQ(DateTimeExt::DaysSinceEpoch(), c.days) << c.milliseconds;
  }
  // The injected clock would outlive this test; null brings back a present-day time.
  DateTimeExt::SetClock(nullptr);
  EXPECT_GT(DateTimeExt::UnixSeconds(), 1'600'000'000);
}

}  // namespace
}  // namespace core
