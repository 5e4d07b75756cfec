/*
 * Applies one remote value to the configuration by its key, or checks a value without storing it.
 * Replace parses the text into a separate object, tests its bounds if the type has any, and only
 * then moves it into the field, so a refused value leaves the target as it was. Parse errors
 * become results or messages instead of reaching the caller as exceptions.
 */
#include "records/RemoteConfigKeys.h"

#include <exception>

#include "records/AppUpdateConfig.h"

namespace game {
namespace {

template <class T>
RemoteKeyResult Replace(std::string_view text, T& field, std::string* error) {
  try {
    auto parsed = ParseJsonValue<T>(text);
    if (!parsed) return RemoteKeyResult::Empty;
    // Decided at compile time: the heart and hint types have OutOfBounds, while RateConfig and the
    // promo list go straight to the move.
    if constexpr (requires { parsed->OutOfBounds(); }) {
      if (std::string problem = parsed->OutOfBounds(); !problem.empty()) {
        if (error) *error = problem;
        return RemoteKeyResult::Invalid;
      }
    }
    field = std::move(*parsed);
    return RemoteKeyResult::Replaced;
  } catch (const std::exception& e) {
    if (error) *error = e.what();
    return RemoteKeyResult::Invalid;
  }
}

}  // namespace

const std::vector<std::string>& StoredRemoteKeys() {
  static const std::vector<std::string> keys = {kHeartConfigsKey, kHintConfigsKey, kCrossPromoKey, kRateConfigKey};
  return keys;
}

RemoteKeyResult ApplyRemoteKey(std::string_view key, std::string_view text, RemoteConfigData& target,
                               std::string* error) {
  // Comes before the empty-text test, so an unknown key is Unknown even with no text. It also
  // leaves the rate key as the only one that can reach the last return.
  if (key != kHeartConfigsKey && key != kHintConfigsKey && key != kCrossPromoKey && key != kRateConfigKey)
    return RemoteKeyResult::Unknown;
  if (text.empty()) return RemoteKeyResult::Empty;
  if (key == kHeartConfigsKey) return Replace(text, target.ingameHeart, error);
  if (key == kHintConfigsKey) return Replace(text, target.ingameHint, error);
  if (key == kCrossPromoKey) return Replace(text, target.crossPromos, error);
  return Replace(text, target.rate, error);
}

std::string CheckRemoteValue(std::string_view key, std::string_view text) {
  if (key == kVersionConfigKey) {
    try {
      auto offer = ParseJsonValue<AppUpdateConfig>(text);
      if (offer && !offer->version.empty() && !AppVersion::Parse(offer->version))
        return "version '" + offer->version + "' is not a dotted version";
      return {};
    } catch (const std::exception& e) {
      return e.what();
    }
  }
  // Applying the value to a throwaway record puts it through the same steps as a real update, so
  // the two cannot disagree.
  RemoteConfigData scratch;
  std::string error;
  switch (ApplyRemoteKey(key, text, scratch, &error)) {
    case RemoteKeyResult::Replaced:
    case RemoteKeyResult::Empty: return {};
    case RemoteKeyResult::Invalid: return error;
    case RemoteKeyResult::Unknown: return "unknown key";
  }
  return {};
}

}  // namespace game
