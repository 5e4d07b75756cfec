#pragma once
// Put on a node with an engine::Button: the button is interactable exactly while a rewarded video is
// ready, so an offer never looks tappable when it would do nothing.
#include "engine/Component.h"

namespace game {

class CheckRewardedAdButton : public engine::Component {
 protected:
  void Update() override;
};

}  // namespace game
