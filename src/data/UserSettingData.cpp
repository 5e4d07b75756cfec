#include "data/UserSettingData.h"

#include "data/ColorConverter.h"

namespace game {

const ObjectSchema<UserSettingData>& UserSettingData::JsonSchema() {
  using S = UserSettingData;
  static const ObjectSchema<S> schema{
      JsonField("userStoreId", &S::userStoreId),
      JsonField("cloudSyncState", &S::cloudSyncState),
      JsonField("enableSound", &S::enableSound),
      JsonField("enableMusic", &S::enableMusic),
      JsonField("playTutorial", &S::playTutorial),
      JsonField("colorMode", &S::colorMode),
      JsonField("paperMode", &S::paperMode),
      JsonField("autoFillX", &S::autoFillX),
      JsonField("autoCheck", &S::autoCheck),
      JsonField("showDpad", &S::showDpad),
      JsonField("enableVibration", &S::enableVibration),
      JsonField("enableSelectionVibration", &S::enableSelectionVibration),
      JsonField("highlightColor", &S::highlightColor, kColorHex),
      JsonField("selectedPackId", &S::selectedPackId),
      JsonField("levelScrollPositions", &S::levelScrollPositions),
  };
  return schema;
}

}  // namespace game
