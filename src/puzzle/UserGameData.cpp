#include "puzzle/UserGameData.h"

#include <algorithm>

namespace game {

int UserGameData::TotalFill() const {
  int total = 0;
  for (const auto& row : cellStates) {
    total += static_cast<int>(std::count(row.begin(), row.end(), CellState::Filled));
  }
  return total;
}

const ObjectSchema<UserGameData>& UserGameData::JsonSchema() {
  static const ObjectSchema<UserGameData> schema{
      JsonField("levelId", &UserGameData::levelId),
      JsonField("heart", &UserGameData::heart),
      // A grid is read whole: rows are never added to a grid the constructor made.
      JsonField("cellStates", &UserGameData::cellStates, kReplaceList),
      JsonField("isPaperMode", &UserGameData::isPaperMode),
      JsonField("undoSteps", &UserGameData::undoSteps, kReplaceList | kOmitWhenEmpty),
      JsonField("redoSteps", &UserGameData::redoSteps, kReplaceList | kOmitWhenEmpty),
  };
  return schema;
}

}  // namespace game
