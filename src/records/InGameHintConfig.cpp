/*
 * Looks up how many cells one hint fills, tests a whole set of hint settings against its bounds,
 * and maps the fields to JSON. Reading JSON checks types but not these ranges, so a caller reads
 * first, asks OutOfBounds, and keeps the object only when the answer is empty. The lookup scans
 * the rows in order, so a table need not be sorted.
 */
#include "records/InGameHintConfig.h"

#include <algorithm>
#include <unordered_set>

namespace game {
namespace {

// The set's insert reports false for a value already seen, and that copy is erased: {1, 2, 1}
// becomes {1, 2}. T needs a std::hash and equality.
template <class T>
void Distinct(std::vector<T>& list) {
  std::unordered_set<T> seen;
  std::erase_if(list, [&](const T& v) { return !seen.insert(v).second; });
}

// Both ends are allowed, and an empty result means no problem. A fill of 1000 gives "filling: fill
// 1000 is outside 0..999".
std::string Outside(const char* name, std::int64_t value, std::int64_t lo, std::int64_t hi) {
  if (value >= lo && value <= hi) return {};
  return std::string(name) + " " + std::to_string(value) + " is outside " + std::to_string(lo) + ".." +
         std::to_string(hi);
}

}  // namespace

std::string InGameHintConfig::OutOfBounds() const {
  if (filling.size() > kMaxRows)
    return "filling has " + std::to_string(filling.size()) + " rows, more than " + std::to_string(kMaxRows);
  for (const HintConfig& row : filling) {
    if (auto p = Outside("filling: size", row.size, 1, kMaxSide); !p.empty()) return p;
    if (auto p = Outside("filling: fill", row.fill, 0, kMaxFill); !p.empty()) return p;
  }
  if (auto p = Outside("watchAdReward", watchAdReward, 0, kMaxHints); !p.empty()) return p;
  if (auto p = Outside("maxReceivedDailyReward", maxReceivedDailyReward, 0, kMaxHints); !p.empty()) return p;
  if (dailyRewardHints.size() > kMaxRewardDays)
    return "dailyRewardHints has " + std::to_string(dailyRewardHints.size()) + " days, more than " +
           std::to_string(kMaxRewardDays);
  for (std::int32_t amount : dailyRewardHints) {
    if (auto p = Outside("dailyRewardHints: amount", amount, 0, kMaxHints); !p.empty()) return p;
  }
  return {};
}

std::vector<HintConfig> InGameHintConfig::DefaultFilling() {
  return {{5, 2}, {10, 3}, {15, 4}, {20, 5}, {25, 6}, {30, 7}};
}

int InGameHintConfig::GetFilling(BoardSize size) const {
  // With the default table a 10 by 15 board uses the row for 15 and gets 4; a 12 by 12 board has
  // no row and gets 3.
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
  // Without kReplaceList a received table would be appended to the default rows, and GetFilling,
  // which takes the first match, would go on answering from the defaults.
  static const ObjectSchema<InGameHintConfig> schema{
      JsonField("filling", &InGameHintConfig::filling, kReplaceList),
      JsonField("watchAdReward", &InGameHintConfig::watchAdReward),
      JsonField("maxReceivedDailyReward", &InGameHintConfig::maxReceivedDailyReward),
      JsonField("dailyRewardHints", &InGameHintConfig::dailyRewardHints, kReplaceList),
  };
  return schema;
}

}  // namespace game
