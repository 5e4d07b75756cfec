#pragma once
// The commands that draw or measure with the game's renderer (render, sheet, and check, which sets
// names and facts in the game's font) need SDL and the board view, so they are a program of their own:
// tessel-levels-render, beside tessel-levels. tessel-levels lists them and runs that program for them,
// so its other commands start on the puzzle module alone, without SDL.
#include "Tool.h"

namespace levels {

inline constexpr const char* kDrawingProgram = "tessel-levels-render";

inline Command RenderCommand(CommandFn run) {
  return {"render", "render ID OUT.png", "the board as players see it, as a PNG (render alone lists its options)", run};
}

inline Command CheckCommand(CommandFn run) {
  return {"check", "check", "validator report, then prove every level has exactly one solution", run};
}

inline Command SheetCommand(CommandFn run) {
  return {"sheet", "sheet OUT.png [--pack ID]", "a contact sheet of the solved pictures with their ids and sizes", run};
}

}  // namespace levels
