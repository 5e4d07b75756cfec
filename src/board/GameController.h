#pragma once
// The controller of one game screen: starts the level (new or saved), turns touches and the d-pad
// into cell ranges for the rules, hands every rule outcome to the board, the controls, the popups
// and the result sequence, and handles replay and back. The rules themselves are GameRules.
//
//   auto* controller = screenRoot->AddComponent<game::GameController>(*dataSystem, views);
//   // Start() opens the level named under "select_level_id" in the memory cache, or the saved game.
#include <functional>
#include <memory>
#include <string>

#include "board/TouchDispatcher.h"
#include "game/InteractionMode.h"
#include "game/Vector2Int.h"
#include "engine/Component.h"
#include "engine/Routine.h"
#include "puzzle/GameRules.h"
#include "puzzle/IGameView.h"

namespace engine {
class CanvasGroup;
}

namespace game {

class BoardUI;
class DataSystem;
class GameLevelConfigs;
class GameUI;
class VisualHelper;

class GameController : public engine::Component, public GameRules, private IGameView {
 public:
  static constexpr const char* kDefaultLevelId = "four-leaf";

  // What the screen shows; the controller never builds views itself.
  struct Views {
    BoardUI* board = nullptr;
    GameUI* gameUI = nullptr;
    engine::CanvasGroup* mainGameView = nullptr;  // the playing area the win fades out
    // The result view's routine for the won level; the controller waits for its end.
    std::function<engine::Routine(const game::LevelRuntimeData&, const LevelConfig&)> showResult;
    // A tap during the result sequence: the result view in its final state at once.
    std::function<void(const game::LevelRuntimeData&, const LevelConfig&)> finishResult;
  };

  GameController(DataSystem& data, Views views, IRandomSource* random = nullptr);
  ~GameController() override;

  // Touch events from the gesture source.
  void OnTouchBegan(TouchEvent evt);
  void OnDragMoved(TouchEvent evt);
  void OnDragEnded(TouchEvent evt);
  void OnZoomBegan(MultiTouchEvent evt);
  void OnZoomEnded(MultiTouchEvent evt);
  // D-pad and action of the controls.
  void OnCellSelected(Vector2Int direction);
  void OnCellAction();
  void OnBackPressed();
  void OnReplay();
  // Undo / redo from the controls or the keyboard (Ctrl+Z, Ctrl+Shift+Z or Ctrl+Y).
  void OnUndo();
  void OnRedo();

  game::InteractionMode InteractionMode() const { return _interactionMode; }
  void SetInteractionMode(game::InteractionMode mode);
  Vector2Int SelectingCellIndex() const { return _selectingCellIndex; }
  Vector2Int DraggingDirection() const { return _draggingDirection; }
  bool IsDragging() const { return _isDragging; }
  TouchDispatcher* GetTouchDispatcher() const { return _touchDispatcher.get(); }
  bool ResultShown() const { return _resultShown; }
  // Jumps the win sequence to its end (picture, name, facts, buttons); what a tap during it does.
  void SkipResultSequence();

  // The margin rule for a drag's end cell: past the right edge clamps to the last column, -1 to 0,
  // one row below the bottom to the last row, -1 to 0; then it must lie on the board.
  static bool IsCellIndexValidWithMargin(Vector2Int& index, Vector2Int size);
  // The axis rule: both ends clamped onto the board, then the range locked to one row or column
  // (or kept a rectangle when no axis was chosen yet and the first move is diagonal by 3 or more).
  void BoundCheckingCellIndice(Vector2Int& start, Vector2Int& end);

 protected:
  void Start() override;
  void Update() override;

 private:
  // IGameView: what the rules hand over.
  void RefreshCells(std::span<const Vector2Int> cells) override;
  void RefreshCellsPaperMode(std::span<const Vector2Int> cells) override;
  void RefreshMarkedCells(std::span<const Vector2Int> cells) override;
  void ShowHeart(int heart, bool animate) override;
  void ShowHint(int hint) override;
  void OnGameLost() override;
  void OnGameWon() override;
  void StartResultSequence() override;
  void OfferHint() override;
  void ShowHistory(bool canUndo, bool canRedo) override;
  void RefreshCellsReplayed(std::span<const Vector2Int> cells, bool paperMode) override;

  bool StartLevel();
  void HandleHistoryKeys();
  void RegisterTouches();
  Vector2Int CellOf(engine::Vec2 position) const;
  bool IsFill() const;
  engine::Routine ResultSequence();

  Views _views;
  DataSystem* _data;
  const GameLevelConfigs* _levels = nullptr;
  VisualHelper* _visualHelper = nullptr;
  LevelConfigPtr _levelConfig;
  std::unique_ptr<TouchDispatcher> _touchDispatcher;
  game::InteractionMode _interactionMode = game::InteractionMode::Drag;
  Vector2Int _selectingCellIndex;
  Vector2Int _draggingDirection;
  bool _isDragging = false;
  bool _resultShown = false;
  bool _resultRunning = false;
  engine::RoutineHandle _resultRoutine;
  bool _started = false;
};

}  // namespace game
