#include "board/VisualHelper.h"

#include <algorithm>

#include "board/ClueMetrics.h"
#include "board/VisualConfigs.h"
#include "platform/Screen.h"
#include "puzzle/LevelRuntimeData.h"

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

namespace {

HintUIConfig HintConfigFor(const VisualConfigs& cfg, int rows) {
  if (const HintUIConfig* c = cfg.GetHintConfig(rows)) return *c;
  return cfg.FallbackHintConfig(rows);
}

// Share of a landscape screen's width the control panel may take at most.
constexpr float kLandscapePanelShare = 0.34f;

}  // namespace

void VisualHelper::InitBoardSizes(Vector2Int size) { LayOut(size, nullptr); }

void VisualHelper::InitBoardSizes(const LevelRuntimeData& level) { LayOut(level.size, &level); }

void VisualHelper::LayOut(Vector2Int size, const LevelRuntimeData* level) {
  namespace cm = clue_metrics;
  const VisualConfigs& cfg = *_configs;
  LevelSize = size;
  const float c = static_cast<float>(std::max(size.x, 1));
  const float r = static_cast<float>(std::max(size.y, 1));
  const HintUIConfig hint = HintConfigFor(cfg, size.y);
  const float hs = hint.hintSpace;
  int columnDigits = 1;
  if (level) {
    for (const auto& runs : level->verticalHintData)
      for (const auto& run : runs) columnDigits = std::max(columnDigits, cm::Digits(run.length));
  }
  // The strips hold the level's longest clues at a font size; without a level, their configured sizes.
  auto strips = [&](float font, float& width, float& height) {
    width = cfg.minHorizontalHintWidth;
    height = cfg.minVerticalHintHeight;
    if (!level) return;
    const float rowSpacing = cm::RowSpacing(hint.hSpace, font);
    const float edge = cm::kStripOuterInset + cm::kStripInnerInset + (Landscape() ? 0 : SafeAreaLeft);
    for (const auto& runs : level->horizontalHintData) {
      int digits = 0;
      for (const auto& run : runs) digits += cm::Digits(run.length);
      width = std::max(width, cm::RowWidth(static_cast<int>(runs.size()), digits, font, rowSpacing) + edge);
    }
    for (const auto& runs : level->verticalHintData) {
      const float needed = cm::ColumnHeight(static_cast<int>(runs.size()), font, static_cast<float>(hint.vSpace));
      height = std::max(height, needed + cm::kStripOuterInset + cm::kStripInnerInset);
    }
  };

  const float wanted = std::max(cfg.minHintFontSize, static_cast<float>(hint.fontSize));
  float font = wanted, hintWidth = 0, hintHeight = 0;
  strips(font, hintWidth, hintHeight);
  float w = PlaceBoard(c, r, hintWidth, hintHeight);
  if (level) {
    // Smaller numbers, down to the least readable size, before any zoom: the whole board in view is
    // worth more than large numbers.
    const float fitting = std::max(cfg.minHintFontSize, std::min(wanted, cm::FontFor(w / c, columnDigits, hs)));
    if (fitting < font) {
      font = fitting;
      strips(font, hintWidth, hintHeight);
      w = PlaceBoard(c, r, hintWidth, hintHeight);
    }
  }
  CellSize = w / c;
  // Boards of more than ten columns zoom, up to a tenth of their columns; the opening zoom makes
  // the cells large enough for the clue numbers.
  const float maxZoom = size.x > 10 ? c / 10 : 1.0f;
  OpeningZoom = level ? std::clamp(cm::CellFor(font, columnDigits, hs) / CellSize, 1.0f, maxZoom) : 1.0f;
  // A zoom held at its limit shows the largest numbers that still fit.
  HintFontSize = std::max(6.0f, std::min(font, cm::FontFor(CellSize * OpeningZoom, columnDigits, hs)));

  ResultBoardCellSize = kResultFrameSize - 2 * cfg.resultBoardCellOffset;
  const float extra = size.y > size.x ? (r - c) * 0.5f * (ResultBoardCellSize / std::max(c, r)) : 0.0f;
  ResultCellStartPos = {cfg.resultBoardCellOffset + extra, -cfg.resultBoardCellOffset};
}

float VisualHelper::PlaceBoard(float c, float r, float hintWidth, float hintHeight) {
  const VisualConfigs& cfg = *_configs;
  VerticalHintHeight = hintHeight;
  if (Landscape()) {
    // Row clues, board and control panel side by side, centred; the board as tall as the column
    // clues above it leave room for.
    const float panel = std::min(cfg.landscapeGameUIWidth, CanvasSize.x * kLandscapePanelShare);
    const float room = CanvasSize.x - SafeAreaLeft - SafeAreaRight - hintWidth - panel - 2 * cfg.boardOffsetRight;
    const float tall = CanvasSize.y - SafeAreaTop - SafeAreaBottom - hintHeight - cfg.gameUIOffset;
    const float w = std::max(1.0f, std::min(room, tall * c / r));
    const float left = SafeAreaLeft + std::max(0.0f, room - w) / 2;
    HorizontalHintWidth = hintWidth;
    BoardSize = {w, w * r / c};
    BoardStartPos = {left + hintWidth, -hintHeight - SafeAreaTop};
    HorizontalHintStartPos = {left, BoardStartPos.y};
    VerticalHintStartPos = {BoardStartPos.x, -SafeAreaTop};
    GameUIStartPos = {BoardStartPos.x + w + cfg.boardOffsetRight, -SafeAreaTop};
    GameUISize = {panel, CanvasSize.y - SafeAreaTop - SafeAreaBottom};
    return w;
  }
  // Screens wider than the design (tablets) grow the caps with their width, the height only as far
  // as the controls below can shrink.
  const float grow = std::max(1.0f, CanvasSize.x / kDesignResolution.x);
  const float capX = cfg.maxBoardSizeX * grow;
  float capY = cfg.maxBoardSizeY;
  if (grow > 1) {
    const float below =
        CanvasSize.y - SafeAreaTop - SafeAreaBottom - hintHeight - cfg.gameUIOffset - cfg.minGameUIHeight;
    capY = std::max(cfg.maxBoardSizeY, std::min(cfg.maxBoardSizeY * grow, below));
  }
  const float available = CanvasSize.x - hintWidth - cfg.boardOffsetRight;
  float w = std::min(available, capX);
  // Only a capped board is held to the height cap.
  if (available > capX && w * r / c > capY) w = capY * c / r;
  w = std::max(w, 1.0f);
  // The row clues take the width the board leaves.
  HorizontalHintWidth = CanvasSize.x - w - cfg.boardOffsetRight;
  BoardSize = {w, w * r / c};
  BoardStartPos = {HorizontalHintWidth, -hintHeight - SafeAreaTop};
  HorizontalHintStartPos = {0, BoardStartPos.y};
  VerticalHintStartPos = {HorizontalHintWidth, -SafeAreaTop};
  GameUIStartPos = {0, BoardStartPos.y - BoardSize.y - cfg.gameUIOffset};
  GameUISize = {CanvasSize.x, std::max(0.0f, CanvasSize.y + GameUIStartPos.y - SafeAreaBottom)};
  return w;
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
