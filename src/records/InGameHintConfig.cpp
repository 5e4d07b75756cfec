#include "records/InGameHintConfig.h"

#include <algorithm>
#include <unordered_set>

namespace game {
namespace {

template <class T>
void Distinct(std::vector<T>& list) {
  std::unordered_set<T> seen;
  std::erase_if(list, [&](const T& v) { return !seen.insert(v).second; });
}

}  // namespace

std::vector<HintConfig> InGameHintConfig::DefaultFilling() {
  return {{5, 2}, {10, 3}, {15, 4}, {20, 5}, {25, 6}, {30, 7}};
}

int InGameHintConfig::GetFilling(BoardSize size) const {
  const int key = std::max(size.x, size.y);
  for (const HintConfig& row : filling) {
    if (row.size == key) return row.fill;
  }
  return kFallbackFill;
}

void InGameHintConfig::ClearDuplication() {
  Distinct(filling);
  Distinct(dailyRewardHints);
}

const ObjectSchema<InGameHintConfig>& InGameHintConfig::JsonSchema() {
  static const ObjectSchema<InGameHintConfig> schema{
      JsonField("filling", &InGameHintConfig::filling, kReplaceList),
      JsonField("watchAdReward", &InGameHintConfig::watchAdReward),
      JsonField("maxReceivedDailyReward", &InGameHintConfig::maxReceivedDailyReward),
      JsonField("dailyRewardHints", &InGameHintConfig::dailyRewardHints, kReplaceList),
  };
  return schema;
}

}  // namespace game
