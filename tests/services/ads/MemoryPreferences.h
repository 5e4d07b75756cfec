/*
 * Keeps integer preferences in a map and copies the whole map on Flush, so a test can tell a value
 * that was only set from one that was also flushed. Strings are not kept: reads return the
 * caller's default and writes are dropped.
 */
#pragma once
// An in-memory preferences store that remembers what was last flushed.
#include <map>
#include <string>

#include "platform/Preferences.h"

namespace game::testing {

class MemoryPreferences final : public platform::IPreferences {
 public:
  int GetInt(const std::string& key, int defaultValue) const override {
    auto it = ints.find(key);
    return it == ints.end() ? defaultValue : it->second;
  }
  void SetInt(const std::string& key, int value) override { ints[key] = value; }
  std::string GetString(const std::string&, const std::string& defaultValue) const override { return defaultValue; }
  void SetString(const std::string&, const std::string&) override {}
  bool HasKey(const std::string& key) const override { return ints.contains(key); }
  void DeleteKey(const std::string& key) override { ints.erase(key); }
  void Flush() override { flushed = ints; }

  std::map<std::string, int> ints;
  // State as of the last Flush; sets and deletes made since then do not show here.
  std::map<std::string, int> flushed;
};

}  // namespace game::testing
