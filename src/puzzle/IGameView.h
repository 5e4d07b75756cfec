#pragma once
// What the rules hand to the game screen after each operation. GameRules calls these and never
// touches a view itself, so the rules run (and are tested) with no screen at all; the game screen
// plugs in an implementation that drives the board view, the controls and the popups.
//
// Cell lists are only valid during the call.
#include <span>

#include "game/Vector2Int.h"

namespace game {

class IGameView {
 public:
  virtual ~IGameView() = default;

  // A fill changed these cells: redraw them and their clue labels, animated.
  virtual void RefreshCells(std::span<const Vector2Int> cells) = 0;
  // A paper-mode fill changed these cells (nothing about correctness may show).
  virtual void RefreshCellsPaperMode(std::span<const Vector2Int> cells) = 0;
  // A mark changed these cells: redraw them only, no clue update, no animation.
  virtual void RefreshMarkedCells(std::span<const Vector2Int> cells) = 0;

  virtual void ShowHeart(int heart, bool animate) = 0;
  virtual void ShowHint(int hint) = 0;

  // The last heart was lost (the game-over popup opens); the grid and heart count are already set.
  virtual void OnGameLost() = 0;
  // The board is complete: stop taking gestures before the win is recorded.
  virtual void OnGameWon() = 0;
  // The win is recorded and the game record cleared: run the result sequence.
  virtual void StartResultSequence() = 0;
  // A hint was asked for with none left (the hint-offer popup opens).
  virtual void OfferHint() = 0;
  // An undo or redo changed these cells back or again: redraw them and their clues, not animated.
  virtual void RefreshCellsReplayed(std::span<const Vector2Int> cells, bool paperMode) {
    if (paperMode) {
      RefreshCellsPaperMode(cells);
    } else {
      RefreshCells(cells);
    }
  }
  // Whether there is something to undo or redo now (the buttons follow it).
  virtual void ShowHistory(bool /*canUndo*/, bool /*canRedo*/) {}
};

// Stands in when no screen is attached (tools, rule tests that only read the records).
class NullGameView final : public IGameView {
 public:
  void RefreshCells(std::span<const Vector2Int>) override {}
  void RefreshCellsPaperMode(std::span<const Vector2Int>) override {}
  void RefreshMarkedCells(std::span<const Vector2Int>) override {}
  void ShowHeart(int, bool) override {}
  void ShowHint(int) override {}
  void OnGameLost() override {}
  void OnGameWon() override {}
  void StartResultSequence() override {}
  void OfferHint() override {}
};

}  // namespace game
