/*
 * Connects the three board parts to one shared BoardContext and passes the game screen's calls on
 * to them. Create builds the node tree once; Setup then points the context at a level, checks that
 * the game record matches it and has the parts fill the tree. The parts read the context in place,
 * so a change to _ctx here reaches them at once, and a null level switches off zoom gestures,
 * selection and the whole-board clue refreshes. When cells change, their views are redrawn first
 * and the clues of their lines second.
 */
#include "board/BoardUI.h"

#include "platform/Assets.h"

#include <algorithm>
#include <string>

#include "BuildInfo.h"
#include "board/VisualConfigs.h"
#include "board/VisualHelper.h"
#include "base/Locator.h"
#include "base/Log.h"
#include "game/Signals.h"
#include "data/DataSystem.h"
#include "data/SettingsTable.h"
#include "data/UserSettingData.h"
#include "puzzle/LevelRuntimeData.h"
#include "puzzle/LineRules.h"
#include "puzzle/UserGameData.h"

namespace game {

// The parts receive _ctx while it is still empty and ResolveServices fills that same object
// afterwards, so the Build calls must not rely on its contents. BoardZoom keeps the address of
// _ctx, so the component must not be moved in memory.
BoardUI* BoardUI::Create(engine::Node* parent, Services services) {
  engine::Node* root = engine::Node::Create("Board", parent);
  root->Rect().Stretch();
  auto* board = root->AddComponent<BoardUI>(std::move(services));
  // Drawing order: clue strips, the viewport with the zoomable board, the outline, the count bubble.
  board->_clues.Build(root, board->_ctx);
  board->_zoom.Build(root, board->_ctx);
  // Needs both parts built: ZoomHintChecking later moves and sizes these two nodes along with the
  // board. The cells come after the zoom because they go inside its ScalableBoard.
  board->_zoom.FollowClues(board->_clues.RowContents(), board->_clues.ColumnContents());
  board->_cells.Build(root, board->_zoom.ScalableBoard(), board->_ctx);
  board->ResolveServices();
  board->LoadSprites();
  return board;
}

BoardUI* BoardUI::Create(engine::Node* parent) { return Create(parent, Services{}); }

void BoardUI::Awake() { _connections += SignalHub::Bind<SettingChangedSignal>(this, &BoardUI::OnSettingChanged); }

// A service passed in explicitly wins over the locator, and the visual configs have a third
// source, the helper's own. Setup runs this again, so a service registered after Create is still
// found. Pointers may remain null here; Setup checks for that.
void BoardUI::ResolveServices() {
  _ctx.helper = _services.visualHelper ? _services.visualHelper : base::Locator<VisualHelper>::Instance();
  _ctx.configs = _services.visualConfigs ? _services.visualConfigs : base::Locator<VisualConfigs>::Instance();
  if (!_ctx.configs && _ctx.helper) _ctx.configs = &_ctx.helper->Configs();
  _ctx.settings = _services.settings;
  if (!_ctx.settings) {
    if (auto* data = base::Locator<DataSystem>::Instance()) _ctx.settings = &data->Get<UserSettingData>();
  }
}

void BoardUI::LoadSprites() {
  _cells.LoadSprites(_services.assetsDir.empty() ? platform::AssetsRoot() : _services.assetsDir);
}

// ---- set-up ----------------------------------------------------------------------------------------

void BoardUI::ClearBoard() {
  _cells.Clear();
  _zoom.Clear();
  _clues.Clear();
}

// The steps depend on each other: the zoom is reset before anything is laid out, the cells hand
// back the thick lines the labels attach to, and the opening zoom comes last since it resizes the
// finished clue strips. The context stores the addresses of both arguments, not copies.
void BoardUI::Setup(const LevelRuntimeData& levelData, const UserGameData& userGameData) {
  _ctx.level = &levelData;
  _ctx.game = &userGameData;
  ResolveServices();
  if (!_ctx.helper || !_ctx.configs || !_ctx.settings) {
    base::Log::Error("[BoardUI] Setup without layout, settings asset or settings record; board left empty");
    return;
  }
  LoadSprites();
  ClearBoard();
  // Compares both dimensions before a view is built. A level 10 wide and 15 high needs 15 rows of
  // 10 states, 15 horizontal clues and 10 vertical ones.
  bool fits = static_cast<int>(userGameData.cellStates.size()) == levelData.size.y;
  for (const auto& row : userGameData.cellStates) fits = fits && static_cast<int>(row.size()) == levelData.size.x;
  if (!fits || levelData.horizontalHintData.size() != userGameData.cellStates.size() ||
      static_cast<int>(levelData.verticalHintData.size()) != levelData.size.x) {
    base::Log::Error("[BoardUI] The game record's grid does not fit the level {0}x{1}; board left empty",
                     levelData.size.x, levelData.size.y);
    // With a null level BoardZoom::Ready() is false, so pinches, the whole-board toggle and d-pad
    // moves do nothing on the empty board.
    _ctx.level = nullptr;
    return;
  }

  // A new level starts unzoomed.
  _zoom.Reset();
  _cells.Setup(_thickLines);
  // ClearBoard destroyed the previous level's labels, so each thick line gets one new label. It
  // stays hidden until Open reaches UpdateZoomTexts, which compares the scale with the visibility
  // limit.
  for (const auto& t : _thickLines) _zoom.MakeLineLabel(t.value, t.isHorizontal, t.line);
  _clues.Setup();
  if (_ctx.settings->paperMode)
    _clues.RefreshAllPaper();
  else
    _clues.RefreshAll();
  _zoom.Open();
}

// ---- cells -----------------------------------------------------------------------------------------

void BoardUI::UpdateCellUI(Vector2Int index, bool anim) { _cells.UpdateCell(index, anim); }

void BoardUI::UpdateCellUI(std::span<const Vector2Int> indice, bool updateHints, bool anim) {
  for (const Vector2Int& index : indice) _cells.UpdateCell(index, anim);
  if (updateHints) UpdateHintUI(indice);
}

void BoardUI::UpdateCellUIPaperMode(std::span<const Vector2Int> indice) {
  for (const Vector2Int& index : indice) _cells.UpdateCell(index, false);
  _clues.RefreshLines(indice, true);
}

void BoardUI::UpdateCellUIReplayed(std::span<const Vector2Int> indice, bool paper) {
  for (const Vector2Int& index : indice) _cells.UpdateCell(index, false);
  _clues.RefreshLines(indice, paper, true);
}

void BoardUI::UpdateAllCellUIs() { _cells.UpdateAll(); }

void BoardUI::UpdateBoardColor() { _cells.UpdateColors(); }

void BoardUI::SwitchColor() {
  if (!_ctx.settings) return;
  _ctx.settings->colorMode = !_ctx.settings->colorMode;
  _ctx.settings->Save();
  UpdateBoardColor();
}

void BoardUI::ShowLoseHeartAnim(Vector2Int index) { _cells.ShowLoseHeartAnim(index); }

// ---- selection -------------------------------------------------------------------------------------

void BoardUI::ShowFillSelection(Vector2Int start, Vector2Int end, bool isFill) {
  if (!_ctx.level) return;
  _cells.ShowSelection(start, end, isFill);
  // The clue ranges must ascend although a drag can run either way: from (4, 2) to (1, 2) gives
  // columns 1 to 4 and row 2 alone.
  _clues.ShowSelecting(std::min(start.x, end.x), std::max(start.x, end.x), std::min(start.y, end.y),
                       std::max(start.y, end.y));
}

void BoardUI::HideFillSelection() {
  _cells.HideSelection();
  _clues.RestoreStates();
}

void BoardUI::ShowSelectingIndicator(const std::string& value, engine::Vec2 touchPos, bool isFillColor) {
  _cells.ShowSelectingIndicator(value, touchPos, isFillColor);
}

void BoardUI::ShowCancelIndicator(engine::Vec2 touchPos) { _cells.ShowCancelIndicator(touchPos); }

// ---- clues -----------------------------------------------------------------------------------------

void BoardUI::UpdateHintUI(std::span<const Vector2Int> indice) { _clues.RefreshLines(indice, false); }

// Only index.y picks the clue, yet the whole index must lie on the board, so a valid row with a
// column outside it is ignored. The three methods below use the same guard, the vertical ones
// picking by index.x.
void BoardUI::UpdateHorizontalHintUI(Vector2Int index) {
  if (InBoard(index)) _clues.RefreshRow(index.y);
}

void BoardUI::UpdateVerticalHintUI(Vector2Int index) {
  if (InBoard(index)) _clues.RefreshColumn(index.x);
}

void BoardUI::UpdateHorizontalHintUIPaperMode(Vector2Int index) {
  if (InBoard(index)) _clues.RefreshRowPaper(index.y);
}

void BoardUI::UpdateVerticalHintUIPaperMode(Vector2Int index) {
  if (InBoard(index)) _clues.RefreshColumnPaper(index.x);
}

void BoardUI::UpdateAllHintUIs() {
  if (_ctx.level) _clues.RefreshAll();
}

void BoardUI::UpdateAllHintUIsPaperMode() {
  if (_ctx.level) _clues.RefreshAllPaper();
}

void BoardUI::ResetHintUIStates() { _clues.RestoreStates(); }

bool BoardUI::IsValid(std::span<const HintData> originHintDatas, std::span<const int> cells, int size) {
  return LineRules::CanCoverOnce(originHintDatas, cells, size);
}

// The colour keys recolour with or without a level, while the auto-check key needs one because
// clues exist only after Setup. Other keys are ignored.
void BoardUI::OnSettingChanged(const SettingChangedSignal& signal) {
  if (signal.key == setting_keys::kColorMode || signal.key == setting_keys::kHighlightColor) {
    UpdateBoardColor();
  } else if (signal.key == setting_keys::kAutoCheck && _ctx.level) {
    _clues.ResetTexts();
    _clues.RefreshAll();
  }
}

// ---- zoom ------------------------------------------------------------------------------------------

float BoardUI::ZoomScale() const { return _zoom.ZoomScale(); }
float BoardUI::MaxZoomScale() const { return _zoom.MaxZoomScale(); }
// This and ConvertToScalable take sizes from the VisualHelper, so it must be resolved first;
// ZoomScale reads only the board node.
engine::Rect BoardUI::GetScalableRect() const { return _zoom.GetScalableRect(); }
engine::Vec2 BoardUI::ConvertToScalable(engine::Vec2 p) const { return _zoom.ConvertToScalable(p); }
void BoardUI::OnZoomBegan(MultiTouchEvent evt) { _zoom.OnZoomBegan(evt); }
void BoardUI::OnZoomMoved(MultiTouchEvent evt) { _zoom.OnZoomMoved(evt); }
void BoardUI::ZoomBoundChecking(const MultiTouchEvent& evt) { _zoom.ZoomBoundChecking(evt); }
void BoardUI::ZoomBoundTranslate(engine::Vec2 translatePos) { _zoom.ZoomBoundTranslate(translatePos); }
void BoardUI::ZoomHintChecking() { _zoom.ZoomHintChecking(); }
void BoardUI::UpdateZoomTexts() { _zoom.UpdateZoomTexts(); }
void BoardUI::UpdateBoardPositionDpad(Vector2Int index) { _zoom.UpdateBoardPositionDpad(index); }
void BoardUI::ToggleWholeBoard() { _zoom.ToggleWholeBoard(); }
bool BoardUI::CanZoom() const { return _ctx.level && _zoom.CanZoom(); }

}  // namespace game
