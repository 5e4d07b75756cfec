/*
 * Turns the screen and the level size into the game screen's layout numbers, and converts touches
 * back into cells. The constructor runs InitSafeArea, which fixes the canvas and the insets;
 * InitBoardSizes then builds on CanvasSize and SafeAreaTop, so it has to run before the board and
 * cell queries give usable results. GetCellIndex and IsInsideBoard expect positions in layout
 * units, the kind ConvertToCanvasPos yields.
 */
#include "board/VisualHelper.h"

#include <algorithm>

#include "board/VisualConfigs.h"
#include "platform/Screen.h"

namespace game {

ScreenMetrics ScreenMetrics::Current() {
  const float w = static_cast<float>(platform::Screen::Width());
  const float h = static_cast<float>(platform::Screen::Height());
  ScreenMetrics m{w, h, platform::Screen::SafeArea()};
  // An empty safe area would turn into insets covering the whole screen, so the full screen takes
  // its place and the insets become zero.
  if (m.safeArea.width <= 0 || m.safeArea.height <= 0) m.safeArea = {0, 0, w, h};
  return m;
}

VisualHelper::VisualHelper(const VisualConfigs& configs) : VisualHelper(configs, ScreenMetrics::Current()) {}

VisualHelper::VisualHelper(const VisualConfigs& configs, const ScreenMetrics& screen) : _configs(&configs) {
  InitSafeArea(screen);
}

void VisualHelper::InitSafeArea(const ScreenMetrics& screen) {
  _screen = screen;
  const float designRatio = kDesignResolution.x / kDesignResolution.y;
  ScreenRatio = screen.width / screen.height;
  engine::Vec2 reference;
  if (designRatio > ScreenRatio) {
    // A screen narrower than the design keeps the width and grows the height: 1080 × 2400 has
    // ratio 0.45 against 0.5625, so the canvas is 1080 × 2400.
    CanvasSize = {kDesignResolution.x, kDesignResolution.y * designRatio / ScreenRatio};
    reference = CanvasSize;
  } else {
    CanvasSize = {kDesignResolution.x * ScreenRatio / designRatio, kDesignResolution.y};
    // On wide screens the horizontal factor is taken from the design width scaled the other way;
    // menus and popups size their spacers with the same factor, so they agree.
    reference = {kDesignResolution.x * designRatio / ScreenRatio, kDesignResolution.y};
  }
  const float sx = reference.x / screen.width;
  const float sy = reference.y / screen.height;
  const engine::Rect& safe = screen.safeArea;
  SafeAreaTop = sy * (screen.height - safe.height - safe.y);
  SafeAreaBottom = sy * safe.y;
  SafeAreaLeft = sx * safe.x;
  SafeAreaRight = sx * (screen.width - safe.width - safe.x);
}

void VisualHelper::InitBoardSizes(Vector2Int size) {
  const VisualConfigs& cfg = *_configs;
  LevelSize = size;
  // At least 1, so that an empty level does not divide by zero below.
  const float c = static_cast<float>(std::max(size.x, 1));
  const float r = static_cast<float>(std::max(size.y, 1));
  const float available = CanvasSize.x - cfg.minHorizontalHintWidth - cfg.boardOffsetRight;
  float w;
  if (available > cfg.maxBoardSizeX) {
    w = cfg.maxBoardSizeX;
    // Here a tall level is held by its height: with the default settings 10 × 15 at width 790
    // would be 1185 high, over 1000, so the width drops to about 667 and the row clues get the
    // freed space.
    if (cfg.maxBoardSizeX * r / c > cfg.maxBoardSizeY) w = cfg.maxBoardSizeY * c / r;
    HorizontalHintWidth = CanvasSize.x - w - cfg.boardOffsetRight;
  } else {
    w = available;
    HorizontalHintWidth = cfg.minHorizontalHintWidth;
  }
  VerticalHintHeight = cfg.minVerticalHintHeight;
  CellSize = w / c;
  BoardSize = {w, w * r / c};
  BoardStartPos = {HorizontalHintWidth, -cfg.minVerticalHintHeight - SafeAreaTop};
  HorizontalHintStartPos = {0, BoardStartPos.y};
  VerticalHintStartPos = {HorizontalHintWidth, -SafeAreaTop};
  GameUIStartPos = {0, BoardStartPos.y - BoardSize.y - cfg.gameUIOffset};
  ResultBoardCellSize = kResultFrameSize - 2 * cfg.resultBoardCellOffset;
  // Centres a tall picture sideways: 10 × 15 in a side of 720 has cells of 48, so half of the 5
  // spare columns shifts it by 120.
  const float extra = size.y > size.x ? (r - c) * 0.5f * (ResultBoardCellSize / std::max(c, r)) : 0.0f;
  ResultCellStartPos = {cfg.resultBoardCellOffset + extra, -cfg.resultBoardCellOffset};
}

engine::Vec2 VisualHelper::GetCellPos(Vector2Int, Vector2Int cellIndex) const {
  return {CellSize * static_cast<float>(cellIndex.x), -CellSize * static_cast<float>(cellIndex.y)};
}

engine::Vec2 VisualHelper::GetSelectionCellPos(Vector2Int size, Vector2Int cellIndex) const {
  return GetCellPos(size, cellIndex);
}

Vector2Int VisualHelper::GetCellIndex(engine::Vec2 touchPos, const engine::Rect& rect) const {
  const float s = CellSize * (rect.width / BoardSize.x);
  const float dx = touchPos.x - BoardStartPos.x - rect.x;
  const float dy = CanvasSize.y - touchPos.y + BoardStartPos.y + (rect.y + rect.height);
  // The cast rounds toward zero, so without this test a touch just left of the board would land in
  // column 0.
  const int column = dx < 0 ? -1 : static_cast<int>(dx / s);
  const int row = dy < 0 ? -1 : static_cast<int>(dy / s);
  return {column, row};
}

bool VisualHelper::IsInsideBoard(engine::Vec2 touchPos) const {
  const float m = BoardSize.x / 20;
  const float fromTop = CanvasSize.y - touchPos.y;
  return BoardStartPos.x - m <= touchPos.x && touchPos.x <= BoardStartPos.x + BoardSize.x + m &&
         -BoardStartPos.y - m <= fromTop && fromTop <= BoardSize.y - BoardStartPos.y + m;
}

engine::Vec2 VisualHelper::ConvertToCanvasPos(engine::Vec2 touchPos) const {
  // CanvasSize keeps the screen's aspect ratio, so the width factor also fits the height.
  return touchPos * (CanvasSize.x / _screen.width);
}

float VisualHelper::GetResultCellSize() const {
  return ResultBoardCellSize / static_cast<float>(std::max({LevelSize.x, LevelSize.y, 1}));
}

engine::Vec2 VisualHelper::GetResultCellPos(Vector2Int cell) const {
  const float s = GetResultCellSize();
  return {ResultCellStartPos.x + s * static_cast<float>(cell.x) + s / 2,
          ResultCellStartPos.y - s * static_cast<float>(cell.y) - s / 2};
}

}  // namespace game
