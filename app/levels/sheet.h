#pragma once
// The contact sheet of solved pictures drawn by `tessel-levels sheet`, in memory.
#include <cstdint>
#include <string>
#include <vector>

#include "puzzle/LevelConfig.h"

namespace levels {

struct SheetColor {
  std::uint8_t r = 0, g = 0, b = 0;
};

// Each level gets a square tile with its picture scaled to fit, and a label strip below it.
constexpr int kSheetColumns = 6;
constexpr int kSheetTile = 196;
constexpr int kSheetLabel = 16;
constexpr int kSheetMargin = 8;
constexpr SheetColor kSheetBackground{236, 232, 224};
constexpr SheetColor kSheetEmptyA{255, 255, 255};  // empty cells, as a checkerboard
constexpr SheetColor kSheetEmptyB{222, 222, 222};
constexpr SheetColor kSheetInk{40, 40, 48};

struct SheetEntry {
  std::string id;
  game::PicturePtr picture;
};

struct SheetImage {
  int width = 0;
  int height = 0;
  std::vector<std::uint8_t> rgba;  // top row first
};

SheetImage DrawSheet(const std::vector<SheetEntry>& entries);

}  // namespace levels
