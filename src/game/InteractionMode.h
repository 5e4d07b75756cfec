#pragma once
// How the player works the board: dragging over the cells, or moving a cursor with the d-pad, and
// whether that fills or marks.

namespace game {

enum class InteractionMode { Drag = 0, Dpad = 1 };

// What the d-pad's action and a drag do to the cells; chosen with the Fill and Mark buttons.
enum class ActionType { Fill = 0, Mark = 1 };

const char* InteractionModeName(InteractionMode mode);

}  // namespace game
