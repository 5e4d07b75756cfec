/*
 * Gives the hearts for a board from two tables, one for new games and one for rewards, both
 * searched by the board's larger side. It can also report the first value outside the limits and
 * drop repeated rows; lookups do neither themselves.
 */
#include "records/InGameHeartConfig.h"

#include <algorithm>
#include <unordered_set>

namespace game {
namespace {

// The match is exact and the first row wins. With DefaultTable a 10x15 board gets the 5 hearts of
// row 15, while 12x12 has no row and gets the fallback.
int Lookup(const std::vector<HeartConfig>& table, BoardSize size) {
  const int key = std::max(size.x, size.y);
  for (const HeartConfig& row : table) {
    if (row.size == key) return row.heart;
  }
  return InGameHeartConfig::kFallbackHeart;
}

void Distinct(std::vector<HeartConfig>& table) {
  std::unordered_set<HeartConfig> seen;
  // Rows must agree in both fields to be dropped: {10,5}, {10,5}, {10,7} keeps the first and the
  // last, and Lookup still answers 5.
  std::erase_if(table, [&](const HeartConfig& row) { return !seen.insert(row).second; });
}

std::string TableOutOfBounds(const char* name, const std::vector<HeartConfig>& table) {
  using C = InGameHeartConfig;
  if (table.size() > C::kMaxRows)
    return std::string(name) + " has " + std::to_string(table.size()) + " rows, more than " +
           std::to_string(C::kMaxRows);
  for (const HeartConfig& row : table) {
    if (row.size < 1 || row.size > C::kMaxSide)
      return std::string(name) + ": size " + std::to_string(row.size) + " is outside 1.." + std::to_string(C::kMaxSide);
    if (row.heart < C::kMinHeart || row.heart > C::kMaxHeart)
      return std::string(name) + ": heart " + std::to_string(row.heart) + " is outside " +
             std::to_string(C::kMinHeart) + ".." + std::to_string(C::kMaxHeart);
  }
  return {};
}

}  // namespace

std::string InGameHeartConfig::OutOfBounds() const {
  std::string problem = TableOutOfBounds("newGame", newGame);
  // An empty text means no problem; reward is examined only once newGame passes.
  return problem.empty() ? TableOutOfBounds("reward", reward) : problem;
}

std::vector<HeartConfig> InGameHeartConfig::DefaultTable() {
  return {{5, 10}, {10, 5}, {15, 5}, {20, 6}, {25, 8}, {30, 10}};
}

int InGameHeartConfig::GetNewGame(BoardSize size) const { return Lookup(newGame, size); }
int InGameHeartConfig::GetReward(BoardSize size) const { return Lookup(reward, size); }

void InGameHeartConfig::ClearDuplication() {
  Distinct(newGame);
  Distinct(reward);
}

const ObjectSchema<InGameHeartConfig>& InGameHeartConfig::JsonSchema() {
  // kReplaceList makes a table from the JSON replace the rows already held instead of adding to
  // them.
  static const ObjectSchema<InGameHeartConfig> schema{
      JsonField("newGame", &InGameHeartConfig::newGame, kReplaceList),
      JsonField("reward", &InGameHeartConfig::reward, kReplaceList),
  };
  return schema;
}

}  // namespace game
