#include "records/RemoteConfigData.h"

namespace game {

const ObjectSchema<RemoteConfigData>& RemoteConfigData::JsonSchema() {
  static const ObjectSchema<RemoteConfigData> schema{
      JsonField("ingameHeart", &RemoteConfigData::ingameHeart),
      JsonField("ingameHint", &RemoteConfigData::ingameHint),
      JsonField("rate", &RemoteConfigData::rate),
      JsonField("crossPromos", &RemoteConfigData::crossPromos),
  };
  return schema;
}

}  // namespace game
