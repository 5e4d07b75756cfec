#pragma once
// The cells of the board and what is drawn with them: one CellUI per cell, the grid lines (every fifth
// one thicker) and the outline, the selection frame, the count bubble that follows the finger and the
// heart-lost marker. Part of BoardUI, which forwards its cell and selection calls here.
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "board/BoardContext.h"
#include "board/CellUI.h"
#include "engine/Image.h"

namespace game {

class BoardCells {
 public:
  // A thick line made by SetupLines, for the zoom's line numbers.
  struct ThickLine {
    int value;
    bool isHorizontal;
    engine::Node* line;
  };

  // Makes the background, cell and line containers, the selection frame and the heart marker inside
  // board (the zoomable content), then the outline and the count bubble under root.
  void Build(engine::Node* root, engine::Node* board, const BoardContext& ctx);
  // Loads the sprites once (from dir) and gives the count bubble its component.
  void LoadSprites(const std::filesystem::path& dir);
  void Clear();

  // Builds and shows one view per cell, then the lines; thick inner lines are listed in thickLines.
  void Setup(std::vector<ThickLine>& thickLines);

  bool InBoard(Vector2Int index) const;
  void UpdateCell(Vector2Int index, bool anim);
  void UpdateAll();
  // Filled and blind-filled cells take the tint rule again; others are untouched.
  void UpdateColors();
  void ShowLoseHeartAnim(Vector2Int index);

  // The frame over the cells from start to end (one row or column, either order).
  void ShowSelection(Vector2Int start, Vector2Int end, bool isFill);
  void HideSelection();
  void ShowSelectingIndicator(const std::string& value, engine::Vec2 touchPos, bool isFillColor);
  void ShowCancelIndicator(engine::Vec2 touchPos);

  // A fill's tint: the picture's colour in colour mode, else the highlight colour; never the
  // picture's colour for a blind fill.
  engine::Color FillColor(Vector2Int index) const;
  // What an empty cell shows: the board's background.
  static engine::Color EmptyColor() { return engine::Color::White(); }

  CellUI* Cell(Vector2Int index) const { return _cells[index.y][index.x]; }
  engine::Image* SelectionUI() const { return _selection; }
  SelectingIndicatorUI* Indicator() const { return _indicator; }
  engine::Node* LoseHeartUI() const { return _loseHeart; }
  engine::Node* LinesRoot() const { return _lines; }

 private:
  engine::Node* MakeLine(const char* name, engine::Vec2 pivot, engine::Vec2 size, engine::Vec2 pos,
                         const engine::Color& color);
  void SetupCellUIs();
  void SetupLines(std::vector<ThickLine>& thickLines);
  void SetIndicatorPos(engine::Vec2 pos);
  // Whether the fill of this cell, in its current tint, needs the edge to stand out.
  bool NeedsEdgeAt(Vector2Int index) const;

  const BoardContext* _ctx = nullptr;
  engine::Node* _cellsRoot = nullptr;
  engine::Node* _lines = nullptr;
  engine::Node* _frame = nullptr;  // the border drawn over the viewport's edges
  engine::Image* _selection = nullptr;
  engine::Node* _indicatorNode = nullptr;
  engine::Image* _indicatorBubble = nullptr;
  engine::ui::Text* _indicatorText = nullptr;
  SelectingIndicatorUI* _indicator = nullptr;
  engine::Node* _loseHeart = nullptr;

  std::shared_ptr<engine::Sprite> _sprFill, _sprMark, _sprWrong, _sprFillEdge;
  std::shared_ptr<engine::Sprite> _sprSelectionFill, _sprSelectionMark;
  std::shared_ptr<engine::Sprite> _sprIndicatorNormal, _sprIndicatorCancel, _sprHeart;

  std::vector<std::vector<CellUI*>> _cells;
  // Decided once per level (and per highlight colour) so refreshes during play only look it up.
  std::vector<std::vector<bool>> _faintPicture;  // the picture's colour is close to an empty cell's
  bool _faintHighlight = false;
  float _edgeWidth = 0;
};

}  // namespace game
