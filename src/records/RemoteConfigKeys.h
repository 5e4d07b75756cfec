#pragma once
// The remote-config keys and how each value (JSON text) becomes its sub-record of RemoteConfigData.
// The game applies fetched values with these functions, and tessel-server checks the operator's
// document with the same ones, so a document the server accepts is one the game can read.
//
//   std::string error;
//   if (game::ApplyRemoteKey("rate_config", text, record, &error) == game::RemoteKeyResult::Replaced) ...
#include <string>
#include <string_view>
#include <vector>

#include "records/RemoteConfigData.h"

namespace game {

inline constexpr const char* kHeartConfigsKey = "ingame_heart_configs";
inline constexpr const char* kHintConfigsKey = "ingame_hint_configs";
inline constexpr const char* kCrossPromoKey = "cross_promo_config";
inline constexpr const char* kRateConfigKey = "rate_config";
inline constexpr const char* kVersionConfigKey = "version_config";

// The stored keys, in the order they are applied.
const std::vector<std::string>& StoredRemoteKeys();

enum class RemoteKeyResult {
  Replaced,  // the sub-record was replaced whole
  Empty,     // no value, or the JSON null: nothing changes
  Invalid,   // not JSON of the key's shape, or a value outside its bounds: nothing changes, `error` says why
  Unknown,   // not a key of RemoteConfigData
};

// Parses `text` into a fresh sub-record (absent members take the class defaults) and stores it in
// `target` only when it parsed.
RemoteKeyResult ApplyRemoteKey(std::string_view key, std::string_view text, RemoteConfigData& target,
                               std::string* error = nullptr);

// Checks one value of any known key, "version_config" included (its version must be a dotted
// version). Empty when it is fine; otherwise why not.
std::string CheckRemoteValue(std::string_view key, std::string_view text);

}  // namespace game
