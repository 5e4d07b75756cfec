#pragma once
// A board's size (columns x, rows y) as the remote tables look it up. Records sit below the game, so
// this takes the game's Vector2Int (or any x/y pair) by conversion instead of naming it.
#include <concepts>
#include <cstdint>

namespace game {

struct BoardSize {
  std::int32_t x = 0;
  std::int32_t y = 0;

  constexpr BoardSize(std::int32_t columns, std::int32_t rows) : x(columns), y(rows) {}
  template <class V>
  requires requires(const V& v) {
    { v.x } -> std::convertible_to<std::int32_t>;
    { v.y } -> std::convertible_to<std::int32_t>;
  }
  constexpr BoardSize(const V& v) : x(v.x), y(v.y) {}
};

}  // namespace game
