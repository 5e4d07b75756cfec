#pragma once
// Asks before paper mode is switched off (the level restarts).
#include "popups/ModeSwitchConfirmPopup.h"

namespace game {

class NormalModeConfirmPopup : public ModeSwitchConfirmPopup {
 public:
  static constexpr const char* kMessage =
      "Back to normal mode: mistakes show as you play.\nThis level restarts from an empty board.";

  explicit NormalModeConfirmPopup(const Parts& parts) : ModeSwitchConfirmPopup(false, parts) {}
  NormalModeConfirmPopup(const NormalModeConfirmPopup&) = default;

  static NormalModeConfirmPopup* Build(engine::Node* parent);
};

}  // namespace game
