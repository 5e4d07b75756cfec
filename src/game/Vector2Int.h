#pragma once
// An integer pair (x, y): cell indices (x the column from the left, y the row from the top), level
// sizes as (columns, rows), d-pad offsets (up is (0, -1)).
#include <cstdint>

namespace game {

struct Vector2Int {
  std::int32_t x = 0;
  std::int32_t y = 0;

  friend constexpr bool operator==(const Vector2Int&, const Vector2Int&) = default;
  constexpr Vector2Int operator+(const Vector2Int& o) const { return {x + o.x, y + o.y}; }
  constexpr Vector2Int operator-(const Vector2Int& o) const { return {x - o.x, y - o.y}; }
};

}  // namespace game
