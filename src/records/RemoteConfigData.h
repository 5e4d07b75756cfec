#pragma once
// The last remote configuration received. Every member starts with the built-in defaults, so a fresh
// record answers every question until remote values are stored.
#include <vector>

#include "records/CrossPromoConfig.h"
#include "records/Data.h"
#include "records/RateConfig.h"
#include "records/InGameHeartConfig.h"
#include "records/InGameHintConfig.h"

namespace game {

class RemoteConfigData final : public DataRecord<RemoteConfigData> {
 public:
  static constexpr const char* kFullName = "Game.RemoteConfigData";

  InGameHeartConfig ingameHeart;
  InGameHintConfig ingameHint;
  RateConfig rate;
  std::vector<CrossPromoConfig> crossPromos;

  game::DataType DataType() const override { return game::DataType::SeparatedShared; }
  // A stored copy from before values were bounded may hold one out of bounds: that table goes back
  // to the built-in one.
  bool SerializationEvent() const override { return true; }
  void OnLoaded(IDataSystem& system) override;

  static const ObjectSchema<RemoteConfigData>& JsonSchema();
};

}  // namespace game
