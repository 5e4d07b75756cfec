#pragma once
// The update offer's remote value ("version_config"): the newest released version, whether the offer
// may be postponed, and the page "Update" opens. Read at every launch, never stored.
//
//   auto offer = game::ParseJsonValue<game::AppUpdateConfig>(text);
//   if (game::AppVersion::Parse("1.4.2") < game::AppVersion::Parse(offer->version)) ...
#include <compare>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "records/JsonSchema.h"

namespace game {

class AppUpdateConfig {
 public:
  std::string version;
  bool force = false;
  // Empty: the app's store page.
  std::string url;

  static const ObjectSchema<AppUpdateConfig>& JsonSchema();
};

// A dotted version of two to four non-negative integers (major, minor, build, revision). A component
// the text leaves out sorts below any present one, so 1.2 < 1.2.0.
class AppVersion {
 public:
  // Nothing for anything but 2..4 dot-separated decimal numbers.
  static std::optional<AppVersion> Parse(std::string_view text);

  std::strong_ordering operator<=>(const AppVersion& other) const;
  bool operator==(const AppVersion& other) const { return (*this <=> other) == 0; }

 private:
  std::vector<long long> _parts;
};

}  // namespace game
