#pragma once
// A level as played: size, cell colours, which cells the solution fills and the clues, all derived
// from the level picture when the level opens. Never changes after construction.
#include <cstdint>
#include <vector>

#include "game/Vector2Int.h"
#include "engine/Math.h"
#include "platform/Pictures.h"
#include "puzzle/HintData.h"
#include "puzzle/LevelConfig.h"

namespace game {

class LevelRuntimeData {
 public:
  // A cell is coloured when its alpha reaches this.
  static constexpr float kAlphaThreshold = 0.1f;

  // A level without picture gives a 0 × 0 board.
  explicit LevelRuntimeData(LevelConfigPtr config);
  // From a picture alone (tools, tests); levelConfig stays null.
  explicit LevelRuntimeData(const platform::Picture& picture);

  LevelConfigPtr levelConfig;
  Vector2Int size;  // (columns, rows) = (picture width, picture height)
  std::int32_t totalFill = 0;
  std::vector<std::vector<HintData>> horizontalHintData;  // one list per row, top to bottom
  std::vector<std::vector<HintData>> verticalHintData;    // one list per column, left to right
  std::vector<std::vector<engine::Color>> colors;         // colors[y][x], row 0 at the top

  // No bounds checks: 0 <= x < size.x, 0 <= y < size.y.
  bool IsColor(int x, int y) const { return colors[y][x].a >= kAlphaThreshold; }
  const engine::Color& GetColor(int x, int y) const { return colors[y][x]; }

 private:
  void Build(const platform::Picture& picture);
};

}  // namespace game
