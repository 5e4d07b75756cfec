#pragma once
// Small helpers of the rules and the game screen: ranges of cells and their walk. Clue questions live
// in puzzle/LineRules.h.
#include <cstdlib>

#include "game/Vector2Int.h"
#include "puzzle/CellState.h"

namespace game {

class GameUtils {
 public:
  // States the automatic marking may overwrite.
  static constexpr bool CanAutoFill(CellState state) {
    return state == CellState::Unfilled || state == CellState::UserMarked;
  }

  // Clamps into 0..size.x-1 and 0..size.y-1.
  static Vector2Int BoundChecking(Vector2Int index, Vector2Int size);

  // Cells the selection bubble counts between two cells of one line.
  static int NumCell(Vector2Int start, Vector2Int end) {
    return std::abs(end.x - start.x) + std::abs(end.y - start.y) + 1;
  }

  // The range walk used by fills and marks: from start towards end along x, and for each x from
  // start.y towards end.y. A zero step counts as +1, so a single cell visits once. `visit` returns
  // false to stop the walk.
  template <class Visit>
  static void WalkRange(Vector2Int start, Vector2Int end, Visit&& visit) {
    const int sx = end.x < start.x ? -1 : 1;
    const int sy = end.y < start.y ? -1 : 1;
    for (int x = start.x;; x += sx) {
      for (int y = start.y;; y += sy) {
        if (!visit(Vector2Int{x, y})) return;
        if (y == end.y) break;
      }
      if (x == end.x) break;
    }
  }
};

}  // namespace game
