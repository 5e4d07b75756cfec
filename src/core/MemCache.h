#pragma once
// An in-memory key/value cache with expiry and categories, for values handed from one screen to the
// next (the menus put the level to open under kSelectLevelId for the game screen).
//
//   MemCache::Set(MemCache::kSelectLevelId, std::string("animals_3"));   // kept for the process
//   MemCache::Set("hint", 3, 5);                                         // expires after 5 s
//   auto id = MemCache::Get<std::string>(MemCache::kSelectLevelId);      // std::optional
//
// Time is whole seconds since 1970-01-01 on the local clock; tests replace the clock with SetClock.
// Main thread only.
#include <any>
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <typeinfo>
#include <utility>

#include "base/Failure.h"

namespace core {

struct CacheData {
  std::any data;
  std::int64_t expireTime = 0;
  std::optional<std::string> category;
};

class MemCache {
 public:
  static constexpr std::int64_t kInfinity = 2147483647;
  static constexpr std::string_view kSelectLevelId = "select_level_id";

  // Empty key or no data: ignored. Otherwise replaces the key's entry.
  static void Set(std::string_view key, std::any data, std::int64_t lifespan = kInfinity,
                  std::optional<std::string> category = std::nullopt);
  static void Set(std::string_view key, std::any data, std::string category) {
    Set(key, std::move(data), kInfinity, std::optional<std::string>(std::move(category)));
  }
  static void Set(std::string_view key, const char* text, std::int64_t lifespan = kInfinity,
                  std::optional<std::string> category = std::nullopt) {
    if (!text) return;
    Set(key, std::any(std::string(text)), lifespan, std::move(category));
  }

  // Drops expired entries first. Data of another type than T is a Failure.
  template <class T>
  static std::optional<T> Get(std::string_view key, bool isRemove = false) {
    CheckExpiredData();
    auto it = Data().find(std::string(key));
    if (it == Data().end()) return std::nullopt;
    const T* value = std::any_cast<T>(&it->second.data);
    if (!value) {
      throw base::Failure::Make("[MemCache] Data of key {0} is not of the requested type", key);
    }
    std::optional<T> result(*value);
    if (isRemove) Data().erase(it);
    return result;
  }

  static bool Contains(std::string_view key);
  static void Remove(std::string_view key);
  // Removes every entry of that category; nullopt matches the entries stored without one.
  static void Clear(const std::optional<std::string>& category);
  // Removes entries whose expiry is earlier than now; one expiring exactly now stays.
  static void CheckExpiredData();
  static std::int64_t TimeSinceEpoch();
  static std::size_t Count() { return Data().size(); }

  // Replaces the clock (seconds since the epoch, local); nullptr restores the real one.
  static void SetClock(std::function<std::int64_t()> clock);
  // Forgets everything; for tests.
  static void Reset();

 private:
  static std::map<std::string, CacheData, std::less<>>& Data();
};

}  // namespace core
