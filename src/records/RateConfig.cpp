/*
 * Chooses the link for the rating prompt and keeps the process-wide default links behind one
 * mutex. A RateConfig copies the defaults when it is made, and RateUrl asks for them again if its
 * own link is null or empty, so an object made before SetDefaultUrls still finds them later.
 */
#include "records/RateConfig.h"

#include <mutex>

namespace game {
namespace {

struct Urls {
  std::mutex mutex;
  std::string ios;
  std::string android;
};

// Created on first use, so it is ready even for a RateConfig built during static initialisation.
Urls& DefaultUrls() {
  static Urls urls;
  return urls;
}

}  // namespace

std::string RateConfig::RateUrl(bool android) const {
  const auto& url = android ? rateAndroidUrl : rateIOSUrl;
  // Records saved before the store pages were configured hold empty links; the setting stands in.
  if (url && !url->empty()) return *url;
  return android ? DefaultAndroidUrl() : DefaultIOSUrl();
}

void RateConfig::SetDefaultUrls(const std::string& iosUrl, const std::string& androidUrl) {
  // One lock covers both links; the getters return copies, so no reference outlives their lock.
  std::lock_guard lock(DefaultUrls().mutex);
  DefaultUrls().ios = iosUrl;
  DefaultUrls().android = androidUrl;
}

std::string RateConfig::DefaultIOSUrl() {
  std::lock_guard lock(DefaultUrls().mutex);
  return DefaultUrls().ios;
}

std::string RateConfig::DefaultAndroidUrl() {
  std::lock_guard lock(DefaultUrls().mutex);
  return DefaultUrls().android;
}

const ObjectSchema<RateConfig>& RateConfig::JsonSchema() {
  static const ObjectSchema<RateConfig> schema{
      JsonField("useNewFormat", &RateConfig::useNewFormat),       JsonField("minWinGame", &RateConfig::minWinGame),
      JsonField("laterTimeToShow", &RateConfig::laterTimeToShow), JsonField("rateIOSUrl", &RateConfig::rateIOSUrl),
      JsonField("rateAndroidUrl", &RateConfig::rateAndroidUrl),
  };
  return schema;
}

}  // namespace game
