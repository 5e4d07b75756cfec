/*
 * Changes the inventory record within its rules: AddCompletedLevel records no level twice,
 * AddHints never leaves a negative count, the reward day never goes back, and a merge takes only a
 * bounded amount from the other copy. Merge first cleans this record's own lists with Deduplicate,
 * then OrderedUnion appends to them, so the existing order survives. JsonSchema ties the fields to
 * their JSON names.
 */
#include "records/UserInventoryData.h"

#include <algorithm>
#include <unordered_set>

#include "base/Log.h"
#include "base/Saturating.h"
#include "base/RecordClock.h"

namespace game {
namespace {

// The two overloads let OrderedUnion treat ids and milestone numbers alike; length is counted in
// bytes, and 128 still fits.
bool Fits(const std::string& id) { return id.size() <= UserInventoryData::kMaxMergedIdLength; }
bool Fits(std::int32_t) { return true; }

// Ours first, then theirs; theirs adds at most kMaxMergeAdditions new entries (and no over-long ids),
// so a broken cloud copy can not blow the record up. Returns how many of theirs were left out.
template <class T>
std::size_t OrderedUnion(std::vector<T>& mine, const std::vector<T>& theirs) {
  std::unordered_set<T> seen(mine.begin(), mine.end());
  std::size_t added = 0, dropped = 0;
  for (const T& v : theirs) {
    // Checked before the limit, so an entry we already have never counts as dropped.
    if (seen.count(v)) continue;
    if (added >= UserInventoryData::kMaxMergeAdditions || !Fits(v)) {
      // A left-out entry does not enter seen, so a repeat of it counts again.
      ++dropped;
      continue;
    }
    seen.insert(v);
    mine.push_back(v);
    ++added;
  }
  return dropped;
}

// Our own list, each entry once, in order.
template <class T>
void Deduplicate(std::vector<T>& list) {
  std::unordered_set<T> seen;
  std::erase_if(list, [&](const T& v) { return !seen.insert(v).second; });
}

std::int32_t Today() { return base::SaturatingCast<std::int32_t>(base::RecordClock::DaysSinceEpoch()); }

}  // namespace

bool UserInventoryData::IsLevelCompleted(const std::string& id) const {
  return std::find(completedLevelIds.begin(), completedLevelIds.end(), id) != completedLevelIds.end();
}

void UserInventoryData::AddCompletedLevel(const std::string& id) {
  if (!IsLevelCompleted(id)) completedLevelIds.push_back(id);
}

void UserInventoryData::AddHints(std::int64_t amount) {
  // Hint 5 with amount -8 gives -3, which max lifts to 0.
  hint = std::max<std::int32_t>(base::SaturatingAdd(hint, amount), 0);
}

bool UserInventoryData::CanReceiveDailyReward() const { return Today() > lastReceiveDailyReward; }

// With 20000 stored and a clock that reads day 19998, max keeps 20000.
void UserInventoryData::ReceiveDailyReward() { lastReceiveDailyReward = std::max(lastReceiveDailyReward, Today()); }

void UserInventoryData::Merge(const UserInventoryData& other) {
  Deduplicate(completedLevelIds);
  Deduplicate(milestones);
  Deduplicate(shownTutorialIds);
  const std::size_t dropped = OrderedUnion(completedLevelIds, other.completedLevelIds) +
                              OrderedUnion(milestones, other.milestones) +
                              OrderedUnion(shownTutorialIds, other.shownTutorialIds);
  if (dropped > 0) base::Log::Warning("[UserInventoryData] Merge left out {0} entries of the cloud copy", dropped);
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
