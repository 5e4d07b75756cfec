#pragma once
// How the player works the board: dragging over the cells, or moving a cursor with the d-pad.

namespace game {

enum class InteractionMode { Drag = 0, Dpad = 1 };

inline const char* InteractionModeName(InteractionMode mode) {
  return mode == InteractionMode::Dpad ? "Dpad" : "Drag";
}

}  // namespace game
