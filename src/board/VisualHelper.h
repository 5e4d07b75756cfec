#pragma once
// Every number the game screen is laid out with: the layout space (the 1080 × 1920 design stretched on
// one axis to the screen), the safe-area insets, and per level the board, the two clue strips, the
// control group and the result picture. Also maps touches to layout units and to cell indices.
//
// Positions of board, strips and control group are from the layout space's top-left corner, x right,
// y up (so they are negative below the top). Touches are layout units from the bottom-left corner.
#include "game/Vector2Int.h"
#include "engine/Math.h"

namespace game {

class LevelRuntimeData;
class VisualConfigs;

// The screen in pixels and its safe area (x, y, width, height; y from the bottom).
struct ScreenMetrics {
  float width = 1080;
  float height = 1920;
  engine::Rect safeArea{0, 0, 1080, 1920};

  static ScreenMetrics Full(float w, float h) { return {w, h, {0, 0, w, h}}; }
  // The platform's screen now.
  static ScreenMetrics Current();
};

class VisualHelper {
 public:
  static constexpr engine::Vec2 kDesignResolution{1080, 1920};
  // Side of the square result picture frame.
  static constexpr float kResultFrameSize = 800;

  // From the current screen. The settings asset must outlive the helper.
  explicit VisualHelper(const VisualConfigs& configs);
  VisualHelper(const VisualConfigs& configs, const ScreenMetrics& screen);

  // Screen-dependent values; computed once at construction.
  void InitSafeArea(const ScreenMetrics& screen);
  // Level-dependent values; size is (columns, rows). Without the level's clues the strips keep their
  // configured sizes and the board opens whole.
  void InitBoardSizes(Vector2Int size);
  // The same, with the strips sized to the level's longest clues and, on boards too dense for
  // readable clue numbers, an opening zoom that makes them readable.
  void InitBoardSizes(const LevelRuntimeData& level);
  // Whether the controls stand beside the board (a landscape screen) rather than below it.
  bool Landscape() const { return CanvasSize.x >= CanvasSize.y; }

  // Top-left corner of a cell relative to the board's top-left corner.
  engine::Vec2 GetCellPos(Vector2Int size, Vector2Int cellIndex) const;
  engine::Vec2 GetSelectionCellPos(Vector2Int size, Vector2Int cellIndex) const;
  // rect: the zoomable board in the viewport's coordinates (top edge y = 0, y up; x, y its lower-left
  // corner). May return indices outside the board (-1 left of or above it).
  Vector2Int GetCellIndex(engine::Vec2 touchPos, const engine::Rect& rect) const;
  // On the unzoomed board area or within a twentieth of its width around it.
  bool IsInsideBoard(engine::Vec2 touchPos) const;
  // Screen pixels → layout units, one factor on both axes.
  engine::Vec2 ConvertToCanvasPos(engine::Vec2 touchPos) const;

  float GetResultCellSize() const;
  // Centre of a result cell relative to the result frame's top-left corner.
  engine::Vec2 GetResultCellPos(Vector2Int cellIndex) const;

  const VisualConfigs& Configs() const { return *_configs; }
  const ScreenMetrics& Screen() const { return _screen; }

  float VerticalHintHeight = 0;
  float HorizontalHintWidth = 0;
  engine::Vec2 BoardSize;
  Vector2Int LevelSize;
  float CellSize = 0;
  float ResultBoardCellSize = 0;
  engine::Vec2 BoardStartPos;
  engine::Vec2 HorizontalHintStartPos;
  engine::Vec2 VerticalHintStartPos;
  engine::Vec2 GameUIStartPos;
  // Room of the control group from GameUIStartPos: below a portrait board, beside a landscape one.
  engine::Vec2 GameUISize;
  // Font size of the clue numbers at the opening view, and the board's zoom there (1: the whole board).
  float HintFontSize = 0;
  float OpeningZoom = 1;
  engine::Vec2 ResultCellStartPos;
  engine::Vec2 CanvasSize;
  float SafeAreaTop = 0;
  float SafeAreaBottom = 0;
  float SafeAreaLeft = 0;
  float SafeAreaRight = 0;
  float ScreenRatio = 0;

 private:
  void LayOut(Vector2Int size, const LevelRuntimeData* level);
  // Board width for strips of these sizes; also places board, strips and controls.
  float PlaceBoard(float c, float r, float hintWidth, float hintHeight);

  const VisualConfigs* _configs;
  ScreenMetrics _screen;
};

}  // namespace game
