#pragma once
// How generous hints are: cells filled by one hint by board size (kFallbackFill for a size missing
// from the table), hints paid for a rewarded video, and the daily hint reward with its cap.
#include <cstdint>
#include <vector>

#include "records/BoardSize.h"
#include "records/JsonSchema.h"
#include "records/HintConfig.h"

namespace game {

class InGameHintConfig {
 public:
  using HintConfig = game::HintConfig;
  static constexpr int kFallbackFill = 3;

  std::vector<HintConfig> filling = DefaultFilling();
  std::int32_t watchAdReward = 5;
  // The daily reward is offered only while the player holds fewer hints than this.
  std::int32_t maxReceivedDailyReward = 20;
  // Hints on consecutive reward days; the day counter wraps around the list.
  std::vector<std::int32_t> dailyRewardHints = {1, 2, 3};

  int GetFilling(BoardSize size) const;
  // Drops repeated rows of `filling` and repeated values of `dailyRewardHints`, keeping first ones.
  void ClearDuplication();

  static std::vector<HintConfig> DefaultFilling();
  static const ObjectSchema<InGameHintConfig>& JsonSchema();
};

}  // namespace game
