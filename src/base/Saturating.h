#pragma once
// Counts that stop at their type's limits instead of wrapping: a player's hints or hearts must never
// turn negative because a remote value or a long streak pushed them past the top.
//
//   inventory.hint = base::SaturatingAdd(inventory.hint, reward);
#include <concepts>
#include <cstdint>
#include <limits>
#include <type_traits>
#include <utility>

namespace base {

// a + b held within T's range; b may be negative. T is any integer that fits in 64 signed bits.
template <std::integral T>
requires(std::is_signed_v<T> || sizeof(T) < sizeof(std::int64_t)) constexpr T SaturatingAdd(T a, std::int64_t b) {
  constexpr std::int64_t lo = static_cast<std::int64_t>(std::numeric_limits<T>::min());
  constexpr std::int64_t hi = static_cast<std::int64_t>(std::numeric_limits<T>::max());
  const std::int64_t x = static_cast<std::int64_t>(a);
  if (b > 0 && x > hi - b) return static_cast<T>(hi);
  if (b < 0 && x < lo - b) return static_cast<T>(lo);
  return static_cast<T>(x + b);
}

// `count` narrowed to T, the largest T when it does not fit.
template <std::integral T, std::integral U>
constexpr T SaturatingCast(U count) {
  if (std::cmp_greater(count, std::numeric_limits<T>::max())) return std::numeric_limits<T>::max();
  if (std::cmp_less(count, std::numeric_limits<T>::min())) return std::numeric_limits<T>::min();
  return static_cast<T>(count);
}

}  // namespace base
