/*
 * Judges progress from the saved grid and its history, and lists the fields that go into the
 * record's JSON.
 */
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

bool UserGameData::HasProgress() const {
  // Clear leaves the grid in place, so without this test the cells of an ended game would still
  // count as progress.
  if (!HasSavedGame()) return false;
  // A player who filled one cell and undid it has a blank grid but a redo step.
  if (!undoSteps.empty() || !redoSteps.empty()) return true;
  for (const auto& row : cellStates) {
    if (std::any_of(row.begin(), row.end(), [](CellState c) { return c != CellState::Unfilled; })) return true;
  }
  return false;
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
