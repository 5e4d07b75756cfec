/*
 * Gives each mode a fixed name; anything but Dpad yields "Drag".
 */
#include "game/InteractionMode.h"

namespace game {

const char* InteractionModeName(InteractionMode mode) { return mode == InteractionMode::Dpad ? "Dpad" : "Drag"; }

}  // namespace game
