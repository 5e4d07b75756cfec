/*
 * Ties the fields of a cross-promotion entry to their JSON names in one schema, built on the first
 * call and shared by later ones.
 */
#include "records/CrossPromoConfig.h"

namespace game {

const ObjectSchema<CrossPromoConfig>& CrossPromoConfig::JsonSchema() {
  using C = CrossPromoConfig;
  // The strings are the keys of the remote entry: changing one stops that value from being read.
  static const ObjectSchema<C> schema{
      JsonField("id", &C::id),
      JsonField("enabled", &C::enabled),
      JsonField("requireCompletedLevel", &C::requireCompletedLevel),
      JsonField("name", &C::name),
      JsonField("info", &C::info),
      JsonField("content", &C::content),
      JsonField("actionText", &C::actionText),
      JsonField("cancelText", &C::cancelText),
      JsonField("iOSStoreUrl", &C::iOSStoreUrl),
      JsonField("androidStoreUrl", &C::androidStoreUrl),
      JsonField("iOSUrlScheme", &C::iOSUrlScheme),
      JsonField("androidBundle", &C::androidBundle),
      JsonField("hideIfInstalled", &C::hideIfInstalled),
  };
  return schema;
}

}  // namespace game
