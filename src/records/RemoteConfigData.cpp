/*
 * Checks the heart and hint settings once a stored record is loaded, since reading JSON tests
 * types but not ranges. Each is judged alone: one bad value resets its whole object and leaves the
 * other as stored.
 */
#include "records/RemoteConfigData.h"

#include "base/Log.h"

namespace game {

void RemoteConfigData::OnLoaded(IDataSystem&) {
  if (std::string problem = ingameHeart.OutOfBounds(); !problem.empty()) {
    base::Log::Warning("[RemoteConfigData] Stored heart tables refused ({0}); using the built-in ones", problem);
    ingameHeart = InGameHeartConfig();
  }
  if (std::string problem = ingameHint.OutOfBounds(); !problem.empty()) {
    base::Log::Warning("[RemoteConfigData] Stored hint settings refused ({0}); using the built-in ones", problem);
    ingameHint = InGameHintConfig();
  }
}

const ObjectSchema<RemoteConfigData>& RemoteConfigData::JsonSchema() {
  // crossPromos has no kReplaceList, so reading appends; a new record starts with none.
  static const ObjectSchema<RemoteConfigData> schema{
      JsonField("ingameHeart", &RemoteConfigData::ingameHeart),
      JsonField("ingameHint", &RemoteConfigData::ingameHint),
      JsonField("rate", &RemoteConfigData::rate),
      JsonField("crossPromos", &RemoteConfigData::crossPromos),
  };
  return schema;
}

}  // namespace game
