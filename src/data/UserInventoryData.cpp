/*
 * Tracks the player's completed levels, milestones, seen tutorials and daily reward, and merges
 * two copies of that record. Lists act as ordered sets: AddCompletedLevel and Merge both keep the
 * first occurrence and its place.
 */
#include "data/UserInventoryData.h"

#include <algorithm>
#include <unordered_set>

#include "core/DateTimeExt.h"

namespace game {
namespace {

// The set only answers "seen before?"; the vector keeps the order. Mine {a, b} with theirs {b, c}
// gives {a, b, c}, and repeats within one list collapse too.
template <class T>
std::vector<T> OrderedUnion(const std::vector<T>& mine, const std::vector<T>& theirs) {
  std::vector<T> out;
  std::unordered_set<T> seen;
  for (const auto* list : {&mine, &theirs}) {
    for (const T& v : *list) {
      if (seen.insert(v).second) out.push_back(v);
    }
  }
  return out;
}

std::int32_t Today() { return static_cast<std::int32_t>(core::DateTimeExt::DaysSinceEpoch()); }

}  // namespace

bool UserInventoryData::IsLevelCompleted(const std::string& id) const {
  return std::find(completedLevelIds.begin(), completedLevelIds.end(), id) != completedLevelIds.end();
}

void UserInventoryData::AddCompletedLevel(const std::string& id) {
  if (!IsLevelCompleted(id)) completedLevelIds.push_back(id);
}

// With day 20000 stored this is false until Today() gives another number. ReceiveDailyReward does
// not check it, so ask here first.
bool UserInventoryData::CanReceiveDailyReward() const { return lastReceiveDailyReward != Today(); }

void UserInventoryData::ReceiveDailyReward() { lastReceiveDailyReward = Today(); }

// Only the three lists are united; hint and the daily reward fields keep this record's values,
// while Version comes from the other.
void UserInventoryData::Merge(const UserInventoryData& other) {
  completedLevelIds = OrderedUnion(completedLevelIds, other.completedLevelIds);
  milestones = OrderedUnion(milestones, other.milestones);
  shownTutorialIds = OrderedUnion(shownTutorialIds, other.shownTutorialIds);
  Version = other.Version;
}

const ObjectSchema<UserInventoryData>& UserInventoryData::JsonSchema() {
  static const ObjectSchema<UserInventoryData> schema{
      JsonField("hint", &UserInventoryData::hint),
      JsonField("lastReceiveDailyReward", &UserInventoryData::lastReceiveDailyReward),
      JsonField("dailyRewardDay", &UserInventoryData::dailyRewardDay),
      JsonField("completedLevelIds", &UserInventoryData::completedLevelIds),
      JsonField("milestones", &UserInventoryData::milestones),
      JsonField("shownTutorialIds", &UserInventoryData::shownTutorialIds),
  };
  return schema;
}

}  // namespace game
