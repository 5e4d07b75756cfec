#pragma once
// Hearts by board size: at the start of a level and given by a continue. Remote configuration may
// replace the tables; a size missing from a table gets kFallbackHeart.
#include <vector>

#include "records/BoardSize.h"
#include "records/JsonSchema.h"
#include "records/HeartConfig.h"

namespace game {

class InGameHeartConfig {
 public:
  static constexpr int kFallbackHeart = 5;

  std::vector<HeartConfig> newGame = DefaultTable();
  std::vector<HeartConfig> reward = DefaultTable();

  // The first row whose size is max(size.x, size.y); no nearest-size guess.
  int GetNewGame(BoardSize size) const;
  int GetReward(BoardSize size) const;
  // Drops repeated rows (same size and hearts), keeping the first of each in order.
  void ClearDuplication();

  static std::vector<HeartConfig> DefaultTable();
  static const ObjectSchema<InGameHeartConfig>& JsonSchema();
};

}  // namespace game
