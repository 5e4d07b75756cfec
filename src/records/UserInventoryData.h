#pragma once
// What the player owns and has done: hints, the daily reward state, completed levels, sent milestones
// and shown tutorials. None of the operations saves; callers call Save() afterwards.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "records/Data.h"

namespace game {

class UserInventoryData final : public DataRecord<UserInventoryData> {
 public:
  static constexpr const char* kFullName = "Game.UserInventoryData";

  std::int32_t hint = 5;
  // Day number (whole UTC days since 1970-01-01) of the last daily reward. It only moves forward.
  std::int32_t lastReceiveDailyReward = 0;
  std::int32_t dailyRewardDay = 0;
  // In completion order, each id once.
  std::vector<std::string> completedLevelIds;
  std::vector<std::int32_t> milestones;
  std::vector<std::string> shownTutorialIds;

  game::DataType DataType() const override { return game::DataType::SeparatedShared; }

  bool IsLevelCompleted(const std::string& id) const;
  void AddCompletedLevel(const std::string& id);
  // Every change of the hint count goes through here: it stops at 0 and at the type's largest value.
  void AddHints(std::int64_t amount);
  // True only on a UTC day later than the last one paid: a clock set back pays nothing until it has
  // passed that day again, so moving the date back and forth can not farm the reward.
  bool CanReceiveDailyReward() const;
  // Marks today as paid; never moves the last day back.
  void ReceiveDailyReward();
  // Combines a cloud copy with this one: the lists become ordered unions (ours first), Version comes
  // from the other copy, hints and the daily reward state stay ours. The other copy adds at most
  // kMaxMergeAdditions entries to each list and no id longer than kMaxMergedIdLength; what is left out
  // is logged.
  void Merge(const UserInventoryData& other);

  // Far above the game's own content (a few hundred levels, ids of a few dozen characters).
  static constexpr std::size_t kMaxMergeAdditions = 4096;
  static constexpr std::size_t kMaxMergedIdLength = 128;

  static const ObjectSchema<UserInventoryData>& JsonSchema();
};

}  // namespace game
