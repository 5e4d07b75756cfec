#pragma once
// Hearts by board size: at the start of a level and given by a continue. Remote configuration may
// replace the tables; a size missing from a table gets kFallbackHeart.
//
// A remote table is read within bounds, and a table outside them is refused whole (RemoteConfigKeys),
// by the game and by tessel-server alike:
//   size    1..kMaxSide      the larger board side; no board is wider
//   heart   kMinHeart..kMaxHeart   a level always starts with a heart, and two digits fit the counter
//   rows    at most kMaxRows per table
#include <cstddef>
#include <string>
#include <vector>

#include "records/BoardSize.h"
#include "records/JsonSchema.h"
#include "records/HeartConfig.h"

namespace game {

class InGameHeartConfig {
 public:
  static constexpr int kFallbackHeart = 5;
  static constexpr int kMinHeart = 1;
  static constexpr int kMaxHeart = 99;
  static constexpr int kMaxSide = 100;
  static constexpr std::size_t kMaxRows = 64;

  std::vector<HeartConfig> newGame = DefaultTable();
  std::vector<HeartConfig> reward = DefaultTable();

  // The first row whose size is max(size.x, size.y); no nearest-size guess.
  int GetNewGame(BoardSize size) const;
  int GetReward(BoardSize size) const;
  // Drops repeated rows (same size and hearts), keeping the first of each in order.
  void ClearDuplication();
  // Empty when every value is within the bounds above; otherwise which one is not.
  std::string OutOfBounds() const;

  static std::vector<HeartConfig> DefaultTable();
  static const ObjectSchema<InGameHeartConfig>& JsonSchema();
};

}  // namespace game
