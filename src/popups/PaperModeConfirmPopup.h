#pragma once
// Asks before paper mode is switched on (the level restarts).
#include "popups/ModeSwitchConfirmPopup.h"

namespace game {

class PaperModeConfirmPopup : public ModeSwitchConfirmPopup {
 public:
  static constexpr const char* kMessage =
      "Paper mode hides your mistakes until the board is full.\nThis level restarts from an empty board.";

  explicit PaperModeConfirmPopup(const Parts& parts) : ModeSwitchConfirmPopup(true, parts) {}
  PaperModeConfirmPopup(const PaperModeConfirmPopup&) = default;

  static PaperModeConfirmPopup* Build(engine::Node* parent);
};

}  // namespace game
