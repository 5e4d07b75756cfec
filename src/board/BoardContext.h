#pragma once
// What the parts of the board (cells, clue strips, zoom) read while a level is shown, and the small
// layout helpers they share. BoardUI fills it in Setup; the parts never own any of it.
#include "game/Vector2Int.h"
#include "engine/Graphic.h"
#include "engine/Node.h"
#include "engine/RectTransform.h"

namespace game {

class LevelRuntimeData;
class UserGameData;
class UserSettingData;
class VisualConfigs;
class VisualHelper;

struct BoardContext {
  const LevelRuntimeData* level = nullptr;  // null until a level fits its game record
  const UserGameData* game = nullptr;
  VisualHelper* helper = nullptr;
  const VisualConfigs* configs = nullptr;
  UserSettingData* settings = nullptr;
};

// Anchors and pivot at a top-left corner, the board's usual placement.
inline void PlaceTopLeft(engine::RectTransform& rt, engine::Vec2 pos, engine::Vec2 size, engine::Vec2 pivot = {0, 1}) {
  rt.anchorMin = rt.anchorMax = {0, 1};
  rt.pivot = pivot;
  rt.anchoredPosition = pos;
  rt.sizeDelta = size;
}

template <class G>
G* NoRaycast(G* g) {
  g->raycastTarget = false;
  return g;
}

}  // namespace game
