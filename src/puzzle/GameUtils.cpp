/*
 * Pins a cell to the board; the inner max keeps std::clamp's bounds ordered when a size is 0.
 */
#include "puzzle/GameUtils.h"

#include <algorithm>

namespace game {

Vector2Int GameUtils::BoundChecking(Vector2Int index, Vector2Int size) {
  return {std::clamp(index.x, 0, std::max(size.x - 1, 0)), std::clamp(index.y, 0, std::max(size.y - 1, 0))};
}

}  // namespace game
