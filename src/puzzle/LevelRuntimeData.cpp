/*
 * Derives a board's size, colours and clues from a picture. Both constructors lead to Build, which
 * fills the colours first because the clue loops read them through IsColor. Without a usable
 * picture Build is skipped or returns early, leaving the lists empty.
 */
#include "puzzle/LevelRuntimeData.h"

#include <utility>

namespace game {

LevelRuntimeData::LevelRuntimeData(LevelConfigPtr config) : levelConfig(std::move(config)) {
  if (levelConfig && levelConfig->spr) Build(*levelConfig->spr);
}

LevelRuntimeData::LevelRuntimeData(const platform::Picture& picture) { Build(picture); }

void LevelRuntimeData::Build(const platform::Picture& picture) {
  const int w = picture.width;
  const int h = picture.height;
  // Checked before any member is written. The cast widens the product, so a large w * h does not
  // overflow int.
  if (w <= 0 || h <= 0 || picture.pixels.size() < static_cast<std::size_t>(w) * h) return;
  size = {w, h};

  // Colours: board row 0 is the picture's top row, which the pixel array lists last.
  colors.assign(h, std::vector<engine::Color>(w));
  const platform::Rgba* pixels = picture.pixels.data();
  for (int y = 0; y < h; ++y) {
    // With h = 3, board row 0 reads from pixel 2 * w and row 2 from pixel 0.
    const platform::Rgba* src = pixels + static_cast<std::size_t>(w) * (h - 1 - y);
    auto& row = colors[y];
    for (int x = 0; x < w; ++x) {
      row[x] = engine::Color(src[x].r, src[x].g, src[x].b, src[x].a);
      if (src[x].a >= kAlphaThreshold) ++totalFill;
    }
  }

  // Clues: only the alpha test counts, so neighbours of different colours share one run.
  horizontalHintData.assign(h, {});
  for (int y = 0; y < h; ++y) {
    auto& runs = horizontalHintData[y];
    int count = 0;
    // Counts run starts: coloured cells with no coloured left neighbour. The x == 0 test keeps
    // IsColor from reading column -1.
    for (int x = 0; x < w; ++x) count += IsColor(x, y) && (x == 0 || !IsColor(x - 1, y));
    runs.reserve(count);  // one block per line, not one per doubling
    bool open = false;
    for (int x = 0; x < w; ++x) {
      if (IsColor(x, y)) {
        // Length starts at 0 because the increment below also counts the first cell: cells 0 1 1 0
        // 1 give {1, 2} and {4, 1}.
        if (!open) runs.push_back({x, 0});
        open = true;
        ++runs.back().length;
      } else {
        open = false;
      }
    }
  }
  verticalHintData.assign(w, {});
  for (int x = 0; x < w; ++x) {
    auto& runs = verticalHintData[x];
    int count = 0;
    for (int y = 0; y < h; ++y) count += IsColor(x, y) && (y == 0 || !IsColor(x, y - 1));
    runs.reserve(count);
    bool open = false;
    for (int y = 0; y < h; ++y) {
      if (IsColor(x, y)) {
        if (!open) runs.push_back({y, 0});
        open = true;
        ++runs.back().length;
      } else {
        open = false;
      }
    }
  }
}

}  // namespace game
