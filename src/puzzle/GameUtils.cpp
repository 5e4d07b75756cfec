#include "puzzle/GameUtils.h"

#include <algorithm>

#include "puzzle/UserGameData.h"

namespace game {

bool GameUtils::IsRowCompleted(const LevelRuntimeData& level, const UserGameData& game, int y) {
  const auto& states = game.cellStates[y];
  for (const HintData& run : level.horizontalHintData[y]) {
    for (int x = run.startIndex; x < run.startIndex + run.length; ++x) {
      if (states[x] != CellState::Filled) return false;
    }
  }
  return true;
}

bool GameUtils::IsColumnCompleted(const LevelRuntimeData& level, const UserGameData& game, int x) {
  for (const HintData& run : level.verticalHintData[x]) {
    for (int y = run.startIndex; y < run.startIndex + run.length; ++y) {
      if (game.cellStates[y][x] != CellState::Filled) return false;
    }
  }
  return true;
}

Vector2Int GameUtils::BoundChecking(Vector2Int index, Vector2Int size) {
  return {std::clamp(index.x, 0, std::max(size.x - 1, 0)), std::clamp(index.y, 0, std::max(size.y - 1, 0))};
}

bool GameUtils::IsInside(std::span<const HintData> runs, int i) {
  return std::any_of(runs.begin(), runs.end(),
                     [i](const HintData& run) { return run.startIndex <= i && i < run.startIndex + run.length; });
}

bool GameUtils::IsValid(std::span<const HintData> runs, std::span<const int> indices) {
  return std::all_of(indices.begin(), indices.end(), [runs](int i) { return IsInside(runs, i); });
}

void GameUtils::SetPivot(engine::RectTransform& rect, engine::Vec2 pivot) {
  const engine::Vec2 shift = engine::Vec2::Scale(engine::Vec2::Scale(rect.Size(), rect.localScale), pivot - rect.pivot);
  const engine::Vec2 position = rect.LocalPosition();
  rect.pivot = pivot;
  rect.SetLocalPosition(position + shift);
}

}  // namespace game
