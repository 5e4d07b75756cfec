#pragma once
// The last remote configuration received. Every member starts with the built-in defaults, so a fresh
// record answers every question until remote values are stored.
#include <vector>

#include "data/CrossPromoConfig.h"
#include "data/Data.h"
#include "data/RateConfig.h"
#include "data/InGameHeartConfig.h"
#include "data/InGameHintConfig.h"

namespace game {

class RemoteConfigData final : public DataRecord<RemoteConfigData> {
 public:
  static constexpr const char* kFullName = "Game.RemoteConfigData";

  InGameHeartConfig ingameHeart;
  InGameHintConfig ingameHint;
  RateConfig rate;
  std::vector<CrossPromoConfig> crossPromos;

  game::DataType DataType() const override { return game::DataType::SeparatedShared; }

  static const ObjectSchema<RemoteConfigData>& JsonSchema();
};

}  // namespace game
