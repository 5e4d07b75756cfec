#pragma once
// One cross-promotion entry of the topic list, from the remote "cross_promo_config" array.
#include <cstdint>
#include <optional>
#include <string>

#include "records/JsonSchema.h"

namespace game {

class CrossPromoConfig {
 public:
  // Matches the id of a promotion tile in the topic list.
  std::optional<std::string> id;
  bool enabled = false;
  std::int32_t requireCompletedLevel = 0;
  std::optional<std::string> name;
  std::optional<std::string> info;
  // Message of the confirmation popup.
  std::optional<std::string> content;
  std::optional<std::string> actionText = std::string("Open Store");
  std::optional<std::string> cancelText = std::string("Later");
  std::optional<std::string> iOSStoreUrl;
  std::optional<std::string> androidStoreUrl;
  // Stored with the entry; nothing reads them.
  std::optional<std::string> iOSUrlScheme;
  std::optional<std::string> androidBundle;
  bool hideIfInstalled = false;

  static const ObjectSchema<CrossPromoConfig>& JsonSchema();
};

}  // namespace game
