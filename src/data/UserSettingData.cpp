#include "data/UserSettingData.h"

#include "data/ColorConverter.h"
#include "engine/Motion.h"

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

void UserSettingData::OnLoaded(IDataSystem& /*system*/) { engine::Motion::SetReduced(reduceMotion); }

void UserSettingData::OnSaved(IDataSystem& /*system*/) { engine::Motion::SetReduced(reduceMotion); }

void UserSettingData::WriteFields(Json& out) const {
  JsonSchema().Write(*this, out);
  if (reduceMotion) out["reduceMotion"] = true;
}

bool UserSettingData::ReadField(const std::string& name, const Json& value) {
  if (name != "reduceMotion") return JsonSchema().ReadMember(name, value, *this);
  if (!value.is_boolean()) json_detail::WrongType("a boolean", value);
  reduceMotion = value.get<bool>();
  return true;
}

}  // namespace game
