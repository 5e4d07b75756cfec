#pragma once
// How generous hints are: cells filled by one hint by board size (kFallbackFill for a size missing
// from the table), hints paid for a rewarded video, and the daily hint reward with its cap.
//
// A remote value is read within bounds, and one outside them is refused whole (RemoteConfigKeys), by
// the game and by tessel-server alike. Each amount of hints is 0..kMaxHints, so no payout comes near
// the counter's limit:
//   filling                 at most kMaxRows rows; size 1..kMaxSide, fill 0..kMaxFill cells
//   watchAdReward           0..kMaxHints
//   maxReceivedDailyReward  0..kMaxHints
//   dailyRewardHints        at most kMaxRewardDays entries, each 0..kMaxHints
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "records/BoardSize.h"
#include "records/JsonSchema.h"
#include "records/HintConfig.h"

namespace game {

class InGameHintConfig {
 public:
  using HintConfig = game::HintConfig;
  static constexpr int kFallbackFill = 3;
  static constexpr std::int32_t kMaxHints = 999;
  static constexpr int kMaxSide = 100;
  static constexpr int kMaxFill = 999;
  static constexpr std::size_t kMaxRows = 64;
  static constexpr std::size_t kMaxRewardDays = 31;

  std::vector<HintConfig> filling = DefaultFilling();
  std::int32_t watchAdReward = 5;
  // The daily reward is offered only while the player holds fewer hints than this.
  std::int32_t maxReceivedDailyReward = 20;
  // Hints on consecutive reward days; the day counter wraps around the list.
  std::vector<std::int32_t> dailyRewardHints = {1, 2, 3};

  int GetFilling(BoardSize size) const;
  // Drops repeated rows of `filling` and repeated values of `dailyRewardHints`, keeping first ones.
  void ClearDuplication();
  // Empty when every value is within the bounds above; otherwise which one is not.
  std::string OutOfBounds() const;

  static std::vector<HintConfig> DefaultFilling();
  static const ObjectSchema<InGameHintConfig>& JsonSchema();
};

}  // namespace game
