/*
 * Keeps values in one map for the whole process and drops expired ones when a lookup runs, not on
 * a timer. Set stamps each entry using TimeSinceEpoch and CheckExpiredData compares with the same
 * clock, so replacing the clock also affects entries already stored.
 */
#include "core/MemCache.h"

#include <chrono>
#include <ctime>

namespace core {
namespace {

// An empty function stands for the real clock, which TimeSinceEpoch then falls back to.
std::function<std::int64_t()>& Clock() {
  static std::function<std::int64_t()> clock;
  return clock;
}

// At UTC+2 tm_gmtoff is 7200, so the result is two hours ahead of time().
std::int64_t LocalSecondsSinceEpoch() {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  // The local wall time read as if it were UTC: seconds from 1970-01-01 00:00 local.
  return static_cast<std::int64_t>(now) + static_cast<std::int64_t>(local.tm_gmtoff);
}

}  // namespace

std::map<std::string, CacheData, std::less<>>& MemCache::Data() {
  static std::map<std::string, CacheData, std::less<>> data;
  return data;
}

void MemCache::Set(std::string_view key, std::any data, std::int64_t lifespan, std::optional<std::string> category) {
  if (key.empty() || !data.has_value()) return;
  CacheData entry;
  entry.data = std::move(data);
  // Stored at 100 with lifespan 5, an entry expires at 105: it is still found at 105 and dropped
  // at 106.
  entry.expireTime = TimeSinceEpoch() + lifespan;
  entry.category = std::move(category);
  Data().insert_or_assign(std::string(key), std::move(entry));
}

bool MemCache::Contains(std::string_view key) {
  CheckExpiredData();
  return Data().find(key) != Data().end();
}

void MemCache::Remove(std::string_view key) {
  auto it = Data().find(key);
  if (it != Data().end()) Data().erase(it);
}

void MemCache::Clear(const std::optional<std::string>& category) {
  std::erase_if(Data(), [&](const auto& item) { return item.second.category == category; });
}

void MemCache::CheckExpiredData() {
  const std::int64_t now = TimeSinceEpoch();
  std::erase_if(Data(), [&](const auto& item) { return item.second.expireTime < now; });
}

std::int64_t MemCache::TimeSinceEpoch() { return Clock() ? Clock()() : LocalSecondsSinceEpoch(); }

void MemCache::SetClock(std::function<std::int64_t()> clock) { Clock() = std::move(clock); }

void MemCache::Reset() { Data().clear(); }

}  // namespace core
