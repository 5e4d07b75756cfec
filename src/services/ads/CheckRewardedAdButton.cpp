/*
 * Polls the ad layer on each update and copies its readiness to the node's button, if any.
 */
#include "services/ads/CheckRewardedAdButton.h"

#include "engine/Node.h"
#include "engine/ui/Button.h"
#include "services/ads/Orbi.h"

namespace game {

void CheckRewardedAdButton::Update() {
  if (auto* button = GetComponent<engine::ui::Button>()) button->SetInteractable(Orbi::IsRewardedReady());
}

}  // namespace game
