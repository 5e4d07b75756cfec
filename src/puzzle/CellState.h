#pragma once
// What the player has done to one cell. Stored in the game record as the integer values below, so
// never renumber them.
#include <cstdint>

namespace game {

enum class CellState : std::int32_t {
  Unfilled = 0,
  Filled = 1,       // filled and correct
  UserMarked = 2,   // marked empty by the player
  Wrong = 3,        // filled where the picture is empty
  AutoMarked = 4,   // marked empty because its line was finished
  BlindFilled = 5,  // filled in paper mode, not checked yet
};

}  // namespace game
