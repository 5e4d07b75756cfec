/*
 * Supplies the wording for entering paper mode; building and confirming are inherited.
 */
#include "popups/PaperModeConfirmPopup.h"

namespace game {

PaperModeConfirmPopup* PaperModeConfirmPopup::Build(engine::Node* parent) {
  return BuildAs<PaperModeConfirmPopup>(parent, "PaperModeConfirmPopup", "Paper Mode", kMessage, "Turn On");
}

}  // namespace game
