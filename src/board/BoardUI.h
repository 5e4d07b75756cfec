#pragma once
// The puzzle board of the game screen: a view per cell, the grid lines (every fifth one thicker), the
// selection frame, the count bubble that follows the finger, the heart-lost marker, the two clue
// strips and the pinch zoom / pan of large boards with line numbers at the zoomed board's edges.
// It shows the cell states kept in the game record and never changes them.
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

#include "board/CellUI.h"
#include "board/HintChecks.h"
#include "board/HintUI.h"
#include "board/TouchDispatcher.h"
#include "core/Vector2Int.h"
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
struct HighlightColorChangedSignal;
struct AutoCheckChangedSignal;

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

  void OnHighlightColorChanged(const HighlightColorChangedSignal&);
  void OnAutoCheckChanged(const AutoCheckChangedSignal&);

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

  // Read access for the game screen, tools and tests.
  CellUI* GetCellUI(Vector2Int index) const { return _cellUIs[index.y][index.x]; }
  HintUI* GetRowHint(int y) const { return _horizontalHints[y]; }
  HintUI* GetColumnHint(int x) const { return _verticalHints[x]; }
  int RowHintCount() const { return static_cast<int>(_horizontalHints.size()); }
  int ColumnHintCount() const { return static_cast<int>(_verticalHints.size()); }
  const std::vector<ZoomLineText*>& ZoomLineTexts() const { return _zoomLineTexts; }
  engine::Image* SelectionUI() const { return _selectionUI; }
  SelectingIndicatorUI* SelectingIndicator() const { return _selectingIndicatorUI; }
  engine::Node* LoseHeartUI() const { return _loseHeartUI; }
  engine::Node* ScalableBoard() const { return _rootTFScalableBoard; }
  engine::Node* Viewport() const { return _rootTFCellsAndLines; }
  engine::Node* LinesRoot() const { return _rootTFLines; }
  engine::Node* VHintContents() const { return _rootTFVHintContents; }
  engine::Node* HHintContents() const { return _rootTFHHintContents; }
  engine::Vec2 LastZoomCenter() const { return _lastZoomCenter; }

 protected:
  void Awake() override;
  void OnDestroy() override;

 private:
  // A cell of the board that Setup built (views only exist after it).
  bool InBoard(Vector2Int index) const;
  void ResolveServices();
  void LoadSprites();
  void SetupCellUIs();
  void SetupBoardLines();
  void SetupHints();
  void ClearBoard();
  engine::Node* MakeLine(const char* name, engine::Vec2 pivot, engine::Vec2 size, engine::Vec2 pos, const engine::Color& color);
  void MakeZoomLabel(int value, bool isHorizontal, engine::Node* line);
  void SetSelectingIndicatorPos(engine::Vec2 pos);
  engine::Color FillColor(Vector2Int index) const;
  void SetBoardPivot(engine::Vec2 pivot);
  void ApplyZoomScale(float scale);

  Services _services;
  bool _bound = false;

  // Nodes of the layout (built by Create).
  engine::Node* _rootTFCellsAndLines = nullptr;  // viewport, clips the zoomed board
  engine::Node* _rootTFScalableBoard = nullptr;
  engine::Node* _rootTFCells = nullptr;
  engine::Node* _rootTFLines = nullptr;
  engine::Node* _rootTFVHints = nullptr;
  engine::Node* _rootTFHHints = nullptr;
  engine::Node* _rootTFVHintContents = nullptr;
  engine::Node* _rootTFHHintContents = nullptr;
  engine::Node* _rootZoomTexts = nullptr;
  engine::Node* _frame = nullptr;  // the border drawn over the viewport's edges
  engine::Node* _background = nullptr;
  engine::Image* _selectionUI = nullptr;
  SelectingIndicatorUI* _selectingIndicatorUI = nullptr;
  engine::Node* _loseHeartUI = nullptr;

  std::shared_ptr<engine::Sprite> _sprFill, _sprMark, _sprWrong;
  std::shared_ptr<engine::Sprite> _sprSelectionFill, _sprSelectionMark;
  std::shared_ptr<engine::Sprite> _sprIndicatorNormal, _sprIndicatorCancel, _sprHeart;

  std::vector<HintUI*> _verticalHints;
  std::vector<HintUI*> _horizontalHints;
  std::vector<ZoomLineText*> _zoomLineTexts;
  std::vector<std::vector<CellUI*>> _cellUIs;

  const LevelRuntimeData* _levelData = nullptr;
  const UserGameData* _userGameData = nullptr;
  VisualHelper* _visualHelper = nullptr;
  const VisualConfigs* _visualConfigs = nullptr;
  UserSettingData* _userSettingData = nullptr;

  float _baseZoomScale = 1;
  engine::Vec2 _lastZoomCenter;

  // Scratch space for refreshes during play.
  HintChecks _hintChecks;
  // Calls row / column for each distinct line of the cells (rows first).
  void ForEachLineOnce(std::span<const Vector2Int> indice, void (BoardUI::*row)(Vector2Int),
                       void (BoardUI::*column)(Vector2Int));
  std::vector<bool> _rowSeen, _columnSeen;
};

}  // namespace game
