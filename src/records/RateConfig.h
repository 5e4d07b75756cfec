#pragma once
// Settings of the rating prompt, replaced whole by the remote "rate_config" value.
#include <cstdint>
#include <optional>
#include <string>

#include "records/JsonSchema.h"

namespace game {

class RateConfig {
 public:
  bool useNewFormat = true;
  // Wins needed since the last reset or postponement.
  std::int32_t minWinGame = 20;
  // Seconds added to now when the player says "later" (14 days).
  std::int32_t laterTimeToShow = 1209600;
  std::optional<std::string> rateIOSUrl = DefaultIOSUrl();
  std::optional<std::string> rateAndroidUrl = DefaultAndroidUrl();

  // The store page of Android's store or of Apple's (the platform's choice, platform::AppInfo::IsAndroid()).
  std::string RateUrl(bool android) const;

  // The store pages are deployment settings: boot sets them from the settings file before any record
  // is made. Until then they are empty.
  static void SetDefaultUrls(const std::string& iosUrl, const std::string& androidUrl);
  static std::string DefaultIOSUrl();
  static std::string DefaultAndroidUrl();

  static const ObjectSchema<RateConfig>& JsonSchema();
};

}  // namespace game
