#pragma once
// The game in progress: which level, the hearts left and the state of every cell (cellStates[y][x],
// rows from the top). An empty or missing levelId means there is none.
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

  game::DataType DataType() const override { return game::DataType::SeparatedShared; }

  bool HasSavedGame() const { return levelId.has_value() && !levelId->empty(); }
  // Ends the saved game; hearts and grid stay until the next new game overwrites them.
  void Clear() { levelId = std::string(); }
  // Cells in state Filled over the whole grid.
  int TotalFill() const;

  static const ObjectSchema<UserGameData>& JsonSchema();
};

}  // namespace game
