/*
 * Connects input, the inherited rules and the views of one game screen. Start chooses a level,
 * sizes the layout, wires the touches and controls, and sets _started last; new touches, the d-pad
 * and the history keys are ignored until then. A gesture or d-pad action becomes a start and an
 * end cell for HandleFill or HandleMark, and the rules report back through the IGameView
 * overrides, which pass the outcome to the board, the controls or a popup. After a win the result
 * routine fades out the playing area and runs the result view, unless a tap skips to its end.
 */
#include "board/GameController.h"

#include <cstdlib>

#include "base/Locator.h"
#include "base/Log.h"
#include "board/BoardUI.h"
#include "board/GameUI.h"
#include "board/VisualHelper.h"
#include "core/MemCache.h"
#include "game/Signals.h"
#include "data/DataSystem.h"
#include "records/UserInventoryData.h"
#include "engine/CanvasGroup.h"
#include "engine/Scene.h"
#include "engine/Tween.h"
#include "platform/Input.h"
#include "popups/GameOverPopup.h"
#include "popups/PauseGamePopup.h"
#include "popups/PopupSystem.h"
#include "popups/WatchAdsHintPopup.h"
#include "puzzle/GameLevelConfigs.h"
#include "puzzle/GameUtils.h"
#include "puzzle/UserGameData.h"

namespace game {

// GameRules is constructed before the IGameView base, so it first gets a null view and receives
// this object only in the body. data is kept by pointer and must outlive the controller.
GameController::GameController(DataSystem& data, Views views, IRandomSource* random)
    : GameRules(data, nullptr, random), _views(std::move(views)), _data(&data) {
  SetView(this);
}

// The members are gone by the time the GameRules base is destroyed, so the view is taken away
// first.
GameController::~GameController() { SetView(nullptr); }

void GameController::Start() {
  _levels = base::Locator<GameLevelConfigs>::Instance();
  _visualHelper = base::Locator<VisualHelper>::Instance();
  // Only what the screen cannot run without is checked here. mainGameView, showResult and
  // finishResult may be empty and are tested where they are used.
  if (!_levels || !_visualHelper || !_views.board || !_views.gameUI) {
    base::Log::Error("[GameController] the game screen is missing its catalogue, layout or views");
    return;
  }
  // This has to come first: the layout sizes, the zoom decision in RegisterTouches and both view
  // setups read the runtime level that NewGame or ResumeGame prepares.
  if (!StartLevel()) return;
  const game::LevelRuntimeData& level = LevelRuntimeData();
  _visualHelper->InitBoardSizes(level);
  RegisterTouches();
  GameUI& ui = *_views.gameUI;
  ui.Setup(level);
  ui.OnCellSelected.Add(base::Delegate<void(Vector2Int)>(this, &GameController::OnCellSelected));
  ui.OnCellAction.Add(base::Delegate<void()>(this, &GameController::OnCellAction));
  ui.OnHintPressed.Add(base::Delegate<void()>(this, &GameController::OnHint));
  ui.OnBackPressed.Add(base::Delegate<void()>(this, &GameController::OnBackPressed));
  ui.OnUndoPressed.Add(base::Delegate<void()>(this, &GameController::OnUndo));
  ui.OnRedoPressed.Add(base::Delegate<void()>(this, &GameController::OnRedo));
  ui.UpdateHistory(CanUndo(), CanRedo());
  ui.UpdateHeart(UserGameData().heart, false);
  ui.UpdateHint(Records().inventory.hint);
  _views.board->Setup(level, UserGameData());
  SetInteractionMode(game::InteractionMode::Drag);
  // The d-pad starts in the middle column of the last row, {5, 9} on a 10 by 10 board.
  _selectingCellIndex = {level.size.x / 2, level.size.y - 1};
  _started = true;
  base::Log::Info("[GameController] Playing {0}", LevelId());
  core::SignalHub::Emit(SceneChangedSignal{"ingame-" + _levels->GetLevelPackId(LevelId())});
  // A game saved at 0 hearts was lost and left: it opens on its game-over offer.
  if (IsLost()) OnGameLost();
}

// Tries the selected level as a new game, then the saved game, then the default level as a new
// game. A level without a sprite counts as unplayable. False means that even the default failed,
// and Start then stops before anything is wired.
bool GameController::StartLevel() {
  const auto selected = core::MemCache::Get<std::string>(core::MemCache::kSelectLevelId);
  if (selected && !selected->empty()) {
    if (LevelConfigPtr config = _levels->GetLevelConfig(*selected); config && config->spr) {
      _levelConfig = config;
      NewGame(config);
      return true;
    }
    base::Log::Warning("[GameController] level {0} is not in the catalogue; resuming the saved game", *selected);
  }
  const game::UserGameData& saved = _data->Get<game::UserGameData>();
  const std::string savedId = saved.levelId.value_or("");
  LevelConfigPtr config = saved.HasSavedGame() ? _levels->GetLevelConfig(savedId) : nullptr;
  if (config && config->spr) {
    _levelConfig = config;
    ResumeGame(config);
  } else {
    if (saved.HasSavedGame()) base::Log::Warning("[GameController] saved level {0} is not in the catalogue", savedId);
    _levelConfig = _levels->GetLevelConfig(kDefaultLevelId);
    if (!_levelConfig || !_levelConfig->spr) {
      base::Log::Error("[GameController] no playable level, not even {0}", kDefaultLevelId);
      return false;
    }
    NewGame(_levelConfig);
  }
  // Records the resumed or default level as the selected one; in the first branch the key already
  // names the level.
  core::MemCache::Set(core::MemCache::kSelectLevelId, std::string(LevelId()), core::MemCache::kInfinity);
  return true;
}

void GameController::RegisterTouches() {
  _touchDispatcher = std::make_unique<TouchDispatcher>(*_visualHelper);
  TouchDispatcher& t = *_touchDispatcher;
  using TouchListener = base::Delegate<void(TouchEvent)>;
  using MultiListener = base::Delegate<void(MultiTouchEvent)>;
  t.OnTouchBegan.Add(TouchListener(this, &GameController::OnTouchBegan));
  t.OnDragMoved.Add(TouchListener(this, &GameController::OnDragMoved));
  // A tap ends like a drag of one cell.
  t.OnDragEnded.Add(TouchListener(this, &GameController::OnDragEnded));
  t.OnTouchEnded.Add(TouchListener(this, &GameController::OnDragEnded));
  t.OnTouchCancelled.Add(TouchListener(this, &GameController::OnDragEnded));
  // Narrow boards never zoom, and a second finger there is never read.
  if (LevelRuntimeData().size.x > 10) {
    t.OnMultiTouchBegan.Add(MultiListener(this, &GameController::OnZoomBegan));
    t.OnMultiTouchBegan.Add(MultiListener(_views.board, &BoardUI::OnZoomBegan));
    t.OnMultiTouchMoved.Add(MultiListener(_views.board, &BoardUI::OnZoomMoved));
    t.OnMultiTouchEnded.Add(MultiListener(this, &GameController::OnZoomEnded));
    t.EnableMultiTouch = true;
  }
}

void GameController::Update() {
  // Update may run after Start gave up. The dispatcher is then null and _started false, so neither
  // this nor the history keys do anything.
  if (_touchDispatcher) _touchDispatcher->Update();
  HandleHistoryKeys();
  if (_resultRunning) {
    bool tapped = platform::Input::GetMouseButtonDown(0);
    for (const platform::Touch& t : platform::Input::Touches())
      tapped = tapped || t.phase == platform::TouchPhase::Began;
    if (tapped) SkipResultSequence();
  }
}

void GameController::HandleHistoryKeys() {
  using platform::Input;
  if (!_started) return;
  const bool z = Input::GetKeyDown('z');
  const bool y = Input::GetKeyDown('y');
  if (!z && !y) return;
  // Looked up once, at the first Z or Y press. A name that yields key 0 is skipped in the loops
  // below.
  static const platform::Key kModifiers[] = {Input::KeyFromName("Left Ctrl"), Input::KeyFromName("Right Ctrl"),
                                             Input::KeyFromName("Left GUI"), Input::KeyFromName("Right GUI")};
  static const platform::Key kShifts[] = {Input::KeyFromName("Left Shift"), Input::KeyFromName("Right Shift")};
  bool command = false, shift = false;
  for (platform::Key k : kModifiers) command = command || (k != 0 && Input::GetKey(k));
  for (platform::Key k : kShifts) shift = shift || (k != 0 && Input::GetKey(k));
  if (!command) return;
  // Only Z without Shift undoes; Ctrl+Shift+Z and Ctrl+Y fall through to redo. If Z and Y go down
  // in the same frame without Shift, undo wins.
  if (z && !shift) {
    OnUndo();
  } else {
    OnRedo();
  }
}

void GameController::OnUndo() {
  // Not in the middle of a drag: its range was read from the board before the undo.
  if (_isDragging || !Undo()) return;
  core::SignalHub::Emit(MarkSignal{});
}

void GameController::OnRedo() {
  // Same guard as in OnUndo; the signal goes out only when a step was really redone.
  if (_isDragging || !Redo()) return;
  core::SignalHub::Emit(MarkSignal{});
}

void GameController::SetInteractionMode(game::InteractionMode mode) {
  // OnTouchBegan sets the mode on each touch, so an unchanged mode must not emit the signal again.
  if (mode == _interactionMode) return;
  _interactionMode = mode;
  core::SignalHub::Emit(InteractionModeChangedSignal{mode});
}

// Uses the board's scalable rect as it is at the time of the call. The result may lie off the
// board, so callers check or clamp it before use.
Vector2Int GameController::CellOf(engine::Vec2 position) const {
  return _visualHelper->GetCellIndex(position, _views.board->GetScalableRect());
}

bool GameController::IsFill() const { return _views.gameUI->GetActionType() == ActionType::Fill; }

// ---------------------------------------------------------------- touches

void GameController::OnTouchBegan(TouchEvent evt) {
  // Only this handler raises _isDragging, so a touch refused here also has its later move and end
  // events ignored.
  if (!_started || IsWon()) return;
  const Vector2Int size = LevelRuntimeData().size;
  const Vector2Int c = CellOf(evt.pos);
  // The first cell gets no margin: a touch that begins just outside the grid starts nothing, while
  // a drag's end cell may be pulled back in.
  if (c.x < 0 || c.x >= size.x || c.y < 0 || c.y >= size.y || !_visualHelper->IsInsideBoard(evt.pos)) return;
  _views.gameUI->SetInteractable(false, false);
  _isDragging = true;
  SetInteractionMode(game::InteractionMode::Drag);
  _views.board->ShowFillSelection(c, c, IsFill());
  _views.board->ShowSelectingIndicator("1", evt.pos, IsFill());
  core::SignalHub::Emit(CellSelectionBegan{c});
}

void GameController::OnDragMoved(TouchEvent evt) {
  if (!_isDragging) return;
  Vector2Int start = CellOf(evt.startPos);
  Vector2Int end = CellOf(evt.pos);
  // The check also clamps end in place, so the code below works with the corrected cell.
  if (IsCellIndexValidWithMargin(end, LevelRuntimeData().size) && _visualHelper->IsInsideBoard(evt.pos)) {
    BoundCheckingCellIndice(start, end);
    _views.board->ShowFillSelection(start, end, IsFill());
    _views.board->ShowSelectingIndicator(std::to_string(GameUtils::NumCell(start, end)), evt.pos, IsFill());
    core::SignalHub::Emit(CellSelectionMoved{end});
  } else {
    // Only the display changes. _isDragging stays set, so moving back onto the board resumes the
    // selection.
    _views.board->ShowCancelIndicator(evt.pos);
    core::SignalHub::Emit(CellSelectionCanceled{});
  }
}

void GameController::OnDragEnded(TouchEvent evt) {
  if (!_isDragging) return;
  _isDragging = false;
  // The selection is hidden and the controls are released before the position is checked, so a
  // drag dropped off the board cannot leave them locked.
  _views.board->HideFillSelection();
  _views.gameUI->SetInteractable(true, true);
  Vector2Int start = CellOf(evt.startPos);
  Vector2Int end = CellOf(evt.pos);
  // Released off the board: the drag is dropped.
  if (!IsCellIndexValidWithMargin(end, LevelRuntimeData().size) || !_visualHelper->IsInsideBoard(evt.pos)) return;
  // The range is worked out again from the two positions with the same axis rule as in
  // OnDragMoved, so the action follows what the selection showed.
  BoundCheckingCellIndice(start, end);
  if (IsFill()) {
    HandleFill(start, end);
  } else {
    HandleMark(start, end);
  }
}

void GameController::OnZoomBegan(MultiTouchEvent) {
  // The second finger ends the one-finger selection without any action.
  _isDragging = false;
  // With _isDragging cleared, a later move or end of the first finger returns at once and cannot
  // fill or mark.
  _views.board->HideFillSelection();
  _views.gameUI->SetInteractable(false, true);
}

// Releases the controls but does not revive the old selection; the next one needs a new
// OnTouchBegan.
void GameController::OnZoomEnded(MultiTouchEvent) { _views.gameUI->SetInteractable(true, true); }

// On a 10 by 10 board {14, 10} becomes {9, 9} and passes, while {3, 11} and {-2, 0} fail. index
// can be changed even when the result is false: {14, 11} comes back as {9, 11}.
bool GameController::IsCellIndexValidWithMargin(Vector2Int& index, Vector2Int size) {
  if (index.x >= size.x) index.x = size.x - 1;
  if (index.x == -1) index.x = 0;
  if (index.y == size.y) index.y = size.y - 1;
  if (index.y == -1) index.y = 0;
  return index.x >= 0 && index.x < size.x && index.y >= 0 && index.y < size.y;
}

void GameController::BoundCheckingCellIndice(Vector2Int& start, Vector2Int& end) {
  const Vector2Int size = LevelRuntimeData().size;
  // Both ends are clamped before the distances are measured, so the axis choice counts only cells
  // on the board.
  start = GameUtils::BoundChecking(start, size);
  end = GameUtils::BoundChecking(end, size);
  const int dx = std::abs(end.x - start.x);
  const int dy = std::abs(end.y - start.y);
  if (dx >= 1 && dy >= 1 && (dx >= 3 || dy >= 3)) {
    // A long diagonal move keeps the axis this screen last chose (a rectangle before any).
    if (_draggingDirection == Vector2Int{1, 0}) {
      end.y = start.y;
    } else if (_draggingDirection == Vector2Int{0, 1}) {
      end.x = start.x;
    }
    // Leaves _draggingDirection as it was, so a long diagonal never chooses an axis itself.
    return;
  }
  // Straight and short moves choose the axis. From {2, 2} to {4, 3}, dx 2 beats dy 1, so the end
  // becomes {4, 2} and the row is remembered; going on to {4, 6} is then a long diagonal and stays
  // at {4, 2}. Ties go to the column, including a single cell with both distances 0.
  if (dx > dy) {
    end.y = start.y;
    _draggingDirection = {1, 0};
  } else {
    end.x = start.x;
    _draggingDirection = {0, 1};
  }
}

// ---------------------------------------------------------------- d-pad

void GameController::OnCellSelected(Vector2Int direction) {
  if (!_started || IsWon()) return;
  const Vector2Int size = LevelRuntimeData().size;
  // Adding the size before the remainder wraps a step off the near edge, since % keeps a negative
  // sign in C++: on 10 columns, (0 - 1 + 10) % 10 = 9.
  _selectingCellIndex = {(_selectingCellIndex.x + direction.x + size.x) % size.x,
                         (_selectingCellIndex.y + direction.y + size.y) % size.y};
  _views.board->ShowFillSelection(_selectingCellIndex, _selectingCellIndex, IsFill());
  _views.board->UpdateBoardPositionDpad(_selectingCellIndex);
  SetInteractionMode(game::InteractionMode::Dpad);
}

void GameController::OnCellAction() {
  // The mode becomes Dpad only in OnCellSelected, so after the start or a touch the action button
  // does nothing until a direction is pressed.
  if (!_started || _interactionMode != game::InteractionMode::Dpad) return;
  if (IsFill()) {
    HandleFill(_selectingCellIndex, _selectingCellIndex);
  } else {
    HandleMark(_selectingCellIndex, _selectingCellIndex);
  }
}

// ---------------------------------------------------------------- leaving

void GameController::OnBackPressed() {
  if (auto* popups = base::Locator<PopupSystem>::Instance())
    popups->Show<PauseGamePopup>().data = PauseGamePopup::Data{[this] { OnReplay(); }};
}

void GameController::OnReplay() {
  // Both values are taken before the saved data is cleared, because the signal at the end still
  // needs them.
  const std::string id = LevelId();
  const int rows = LevelRuntimeData().size.y;
  // With the id selected, the next StartLevel takes its new-game branch. Clearing and saving the
  // record below also keeps the old progress from being resumed.
  core::MemCache::Set(core::MemCache::kSelectLevelId, id, core::MemCache::kInfinity);
  auto& saved = _data->Get<game::UserGameData>();
  saved.Clear();
  saved.Save();
  engine::SceneManager::Load("MainGame");
  core::SignalHub::Emit(ReplayGameSignal{rows, id});
}

// ---------------------------------------------------------------- what the rules hand over

void GameController::RefreshCells(std::span<const Vector2Int> cells) { _views.board->UpdateCellUI(cells, true, true); }

void GameController::RefreshCellsPaperMode(std::span<const Vector2Int> cells) {
  _views.board->UpdateCellUIPaperMode(cells);
}

void GameController::RefreshMarkedCells(std::span<const Vector2Int> cells) {
  _views.board->UpdateCellUI(cells, false, false);
}

void GameController::ShowHeart(int heart, bool animate) { _views.gameUI->UpdateHeart(heart, animate); }

void GameController::ShowHint(int hint) { _views.gameUI->UpdateHint(hint); }

// Reached from the rules and also from Start, for a game saved without hearts. Without a popup
// system there is no offer.
void GameController::OnGameLost() {
  auto* popups = base::Locator<PopupSystem>::Instance();
  if (!popups) return;
  GameOverPopup::Data data;
  data.heart = GetRewardHeart();
  data.OnContinue = [this] { OnContinue(); };
  data.OnReplay = [this] { OnReplay(); };
  popups->Show<GameOverPopup>().data = data;
}

void GameController::OnGameWon() {
  // Before the records change: no gesture may reach the finished board.
  if (_touchDispatcher) _touchDispatcher->Enable = false;
  // An end event that still arrives for the interrupted drag then returns early instead of acting
  // on the finished board.
  _isDragging = false;
}

void GameController::StartResultSequence() {
  _resultRunning = true;
  // The handle is kept so that SkipResultSequence can stop the routine at whatever point it has
  // reached.
  _resultRoutine = StartRoutine(ResultSequence());
}

void GameController::SkipResultSequence() {
  if (!_resultRunning) return;
  // Cleared first, so finishResult runs at most once for a sequence however often the player taps.
  _resultRunning = false;
  // Stopping the sequence also ends the result view's routine it waits on.
  StopRoutine(_resultRoutine);
  _resultRoutine = {};
  if (engine::CanvasGroup* view = _views.mainGameView) {
    // A fade still in progress would keep writing alpha, so it is killed before the end state is
    // set: the same hidden, inactive view the routine would have left.
    engine::Tweens::Kill(view);
    view->alpha = 0;
    view->interactable = false;
    view->blocksRaycasts = false;
    view->Node()->SetActive(false);
  }
  _resultShown = true;
  base::Log::Info("[GameController] Result sequence skipped");
  if (_views.finishResult && _levelConfig) _views.finishResult(LevelRuntimeData(), *_levelConfig);
}

engine::Routine GameController::ResultSequence() {
  engine::CanvasGroup* view = _views.mainGameView;
  // Input is switched off before the one-second wait, so the controls inside this view do not
  // react while the finished board is still visible.
  if (view) {
    view->interactable = false;
    view->blocksRaycasts = false;
  }
  co_await engine::WaitSeconds{1.0f};
  if (view) {
    // The fade takes 0.5 s after the 1 s wait, so the result view starts about 1.5 s after the
    // win. Without a main view it starts after 1 s.
    auto fade = engine::Tweens::Fade(view, 0, 0.5f);
    co_await fade.WaitForCompletion();
    // Invisible from here on: it stops drawing, and its controls no longer shadow the result's.
    view->Node()->SetActive(false);
  }
  // Set before showResult is awaited, so ResultShown tells that the result stage was reached, not
  // that its animation is over.
  _resultShown = true;
  // The last fades run on after this; a tap still jumps them to their end.
  if (_views.showResult && _levelConfig) co_await _views.showResult(LevelRuntimeData(), *_levelConfig);
}

void GameController::RefreshCellsReplayed(std::span<const Vector2Int> cells, bool paperMode) {
  _views.board->UpdateCellUIReplayed(cells, paperMode);
}

void GameController::ShowHistory(bool canUndo, bool canRedo) { _views.gameUI->UpdateHistory(canUndo, canRedo); }

// The offer is only a popup; without a popup system the request is dropped.
void GameController::OfferHint() {
  if (auto* popups = base::Locator<PopupSystem>::Instance()) popups->Show<WatchAdsHintPopup>();
}

}  // namespace game
