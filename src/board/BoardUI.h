#pragma once
// The puzzle board of the game screen: a view per cell, the grid lines (every fifth one thicker), the
// selection frame, the count bubble that follows the finger, the heart-lost marker, the two clue
// strips and the pinch zoom / pan of large boards with line numbers at the zoomed board's edges.
// It shows the cell states kept in the game record and never changes them. Three parts do the work:
// BoardCells (cells, lines, selection), BoardClues (the clue strips), BoardZoom (zoom and pan).
//
//   auto* board = game::BoardUI::Create(canvasRoot);      // canvasRoot covers the layout space
//   visualHelper.InitBoardSizes(level.size);
//   board->Setup(level, userGameData);
//   ... after a rule operation: board->UpdateCellUI(cells, true, true);
//   touch → cell: visualHelper.GetCellIndex(touchPos, board->GetScalableRect())
#include <filesystem>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "board/BoardCells.h"
#include "board/BoardClues.h"
#include "board/BoardContext.h"
#include "board/BoardZoom.h"
#include "board/CellUI.h"
#include "board/HintUI.h"
#include "board/TouchDispatcher.h"
#include "base/Connection.h"
#include "game/Vector2Int.h"
#include "engine/Component.h"
#include "engine/Image.h"
#include "engine/Node.h"
#include "puzzle/HintData.h"

namespace game {

class LevelRuntimeData;
class UserGameData;
class UserSettingData;
class VisualConfigs;
class VisualHelper;
struct SettingChangedSignal;

class BoardUI : public engine::Component {
 public:
  // What the board reads; anything left null is fetched from the service locator in Setup
  // (VisualHelper, VisualConfigs, and UserSettingData through the DataSystem).
  struct Services {
    VisualHelper* visualHelper = nullptr;
    const VisualConfigs* visualConfigs = nullptr;
    UserSettingData* settings = nullptr;
    std::filesystem::path assetsDir;  // where the sprites are; empty: the build's assets folder
  };

  // Builds the board's node tree under parent, which must cover the layout space (a canvas root or a
  // node stretched over it).
  static BoardUI* Create(engine::Node* parent, Services services);
  static BoardUI* Create(engine::Node* parent);

  explicit BoardUI(Services services) : _services(std::move(services)) {}

  // Builds the board for a level; after VisualHelper::InitBoardSizes. Both must outlive the board.
  void Setup(const LevelRuntimeData& levelData, const UserGameData& userGameData);

  void UpdateCellUI(Vector2Int index, bool anim);
  void UpdateCellUI(std::span<const Vector2Int> indice, bool updateHints, bool anim);
  void UpdateCellUIPaperMode(std::span<const Vector2Int> indice);
  // After an undo or redo: redraws the cells without animation and works their lines' clues out anew.
  void UpdateCellUIReplayed(std::span<const Vector2Int> indice, bool paper);
  void UpdateAllCellUIs();
  void UpdateBoardColor();
  // The colour-mode button: flips colorMode, saves the settings, recolours.
  void SwitchColor();
  void ShowLoseHeartAnim(Vector2Int index);

  // Selection: start and end on one row or column, in either order.
  void ShowFillSelection(Vector2Int start, Vector2Int end, bool isFill);
  void HideFillSelection();
  void ShowSelectingIndicator(const std::string& value, engine::Vec2 touchPos, bool isFillColor);
  void ShowCancelIndicator(engine::Vec2 touchPos);

  // Clues.
  void UpdateHintUI(std::span<const Vector2Int> indice);
  void UpdateHorizontalHintUI(Vector2Int index);
  void UpdateVerticalHintUI(Vector2Int index);
  void UpdateHorizontalHintUIPaperMode(Vector2Int index);
  void UpdateVerticalHintUIPaperMode(Vector2Int index);
  void UpdateAllHintUIs();
  void UpdateAllHintUIsPaperMode();
  void ResetHintUIStates();
  // Whether some placement of the clue covers every listed cell of a line of `size` cells.
  static bool IsValid(std::span<const HintData> originHintDatas, std::span<const int> cells, int size);

  // Colour mode and highlight colour recolour the cells; auto check refreshes the clues.
  void OnSettingChanged(const SettingChangedSignal& signal);

  // Zoom and pan (boards of more than 10 columns).
  void OnZoomBegan(MultiTouchEvent evt);
  void OnZoomMoved(MultiTouchEvent evt);
  // The zoomable board in the viewport's coordinates (top edge y = 0, y up; x, y its lower-left corner).
  engine::Rect GetScalableRect() const;
  // Scrolls a zoomed board just enough to show the d-pad cell whole.
  void UpdateBoardPositionDpad(Vector2Int index);
  // A touch (layout units, bottom-left origin) → viewport coordinates, x right, y down.
  engine::Vec2 ConvertToScalable(engine::Vec2 touchPos) const;
  void ZoomBoundChecking(const MultiTouchEvent& evt);
  void ZoomBoundTranslate(engine::Vec2 translatePos);
  void ZoomHintChecking();
  void UpdateZoomTexts();
  float ZoomScale() const;
  float MaxZoomScale() const;
  // The whole-board button: the whole board, or back to the closer view it left.
  void ToggleWholeBoard();
  // Whether the level's board zooms at all (more than ten columns).
  bool CanZoom() const;

  // Read access for the game screen, tools and tests.
  CellUI* GetCellUI(Vector2Int index) const { return _cells.Cell(index); }
  HintUI* GetRowHint(int y) const { return _clues.Row(y); }
  HintUI* GetColumnHint(int x) const { return _clues.Column(x); }
  int RowHintCount() const { return _clues.RowCount(); }
  int ColumnHintCount() const { return _clues.ColumnCount(); }
  const std::vector<ZoomLineText*>& ZoomLineTexts() const { return _zoom.LineTexts(); }
  engine::Image* SelectionUI() const { return _cells.SelectionUI(); }
  SelectingIndicatorUI* SelectingIndicator() const { return _cells.Indicator(); }
  engine::Node* LoseHeartUI() const { return _cells.LoseHeartUI(); }
  engine::Node* ScalableBoard() const { return _zoom.ScalableBoard(); }
  engine::Node* Viewport() const { return _zoom.Viewport(); }
  engine::Node* LinesRoot() const { return _cells.LinesRoot(); }
  engine::Node* VHintContents() const { return _clues.ColumnContents(); }
  engine::Node* HHintContents() const { return _clues.RowContents(); }
  engine::Vec2 LastZoomCenter() const { return _zoom.LastZoomCenter(); }
  // The parts, for tests and tools that look at one concern.
  const BoardCells& Cells() const { return _cells; }
  const BoardClues& Clues() const { return _clues; }
  const BoardZoom& Zoom() const { return _zoom; }

 protected:
  void Awake() override;

 private:
  // A cell of the board that Setup built (views only exist after it).
  bool InBoard(Vector2Int index) const { return _cells.InBoard(index); }
  void ResolveServices();
  void LoadSprites();
  void ClearBoard();

  Services _services;
  base::Connections _connections;
  // Filled by ResolveServices and Setup; the parts read it.
  BoardContext _ctx;
  BoardCells _cells;
  BoardClues _clues;
  BoardZoom _zoom;
  std::vector<BoardCells::ThickLine> _thickLines;
};

}  // namespace game
