/*
 * Supplies the wording for leaving paper mode; the base class does the rest.
 */
#include "popups/NormalModeConfirmPopup.h"

namespace game {

NormalModeConfirmPopup* NormalModeConfirmPopup::Build(engine::Node* parent) {
  return BuildAs<NormalModeConfirmPopup>(parent, "NormalModeConfirmPopup", "Normal Mode", kMessage, "Turn Off");
}

}  // namespace game
