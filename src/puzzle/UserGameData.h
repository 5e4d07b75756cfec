#pragma once
// The game in progress: which level, the hearts left and the state of every cell (cellStates[y][x],
// rows from the top). An empty or missing levelId means there is none. It also keeps the game's undo
// and redo history, so leaving and resuming the level loses none of it.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "records/Data.h"
#include "puzzle/CellState.h"

namespace game {

class UserGameData final : public DataRecord<UserGameData> {
 public:
  static constexpr const char* kFullName = "Game.UserGameData";

  std::optional<std::string> levelId;
  std::int32_t heart = 0;
  std::vector<std::vector<CellState>> cellStates;
  // Kept in the file for its format; nothing sets or reads it.
  bool isPaperMode = false;
  // One entry per player action, oldest first: (x, y, state before, state after) for every cell it
  // changed, flattened. Written only when not empty, so a game without history keeps its old file.
  std::vector<std::vector<std::int32_t>> undoSteps;
  std::vector<std::vector<std::int32_t>> redoSteps;

  game::DataType DataType() const override { return game::DataType::SeparatedShared; }

  bool HasSavedGame() const { return levelId.has_value() && !levelId->empty(); }
  // Ends the saved game and its history; hearts and grid stay until the next new game overwrites them.
  void Clear() {
    levelId = std::string();
    undoSteps.clear();
    redoSteps.clear();
  }
  // Cells in state Filled over the whole grid.
  int TotalFill() const;
  // A saved game the player has done something in: a cell not empty, or a step to undo or redo.
  // Starting another level over it loses work, so the menu asks first.
  bool HasProgress() const;

  static const ObjectSchema<UserGameData>& JsonSchema();
};

}  // namespace game
