#pragma once
// "DevPlay": a development scene that plays one level on the real board view, rules and popups, for
// trying content and the board before the full game screen exists (`tessel --scene DevPlay --level ID`).
// Drag to fill a row or column; the mode button switches between filling and marking. A win or a loss
// is announced in a notice popup.
#include <memory>

#include "board/TouchDispatcher.h"
#include "engine/Component.h"
#include "puzzle/GameRules.h"
#include "puzzle/IGameView.h"

namespace engine::ui {
class Text;
}

namespace game {

inline constexpr const char* kDevPlaySceneName = "DevPlay";

class BoardUI;
class VisualHelper;

class DevPlayUI : public engine::Component, public IGameView {
 public:
  DevPlayUI(BoardUI* board, VisualHelper* visualHelper, engine::ui::Text* status, engine::ui::Text* mode);
  ~DevPlayUI() override;

  // Opens the level (a new game, or the saved one when it belongs to this level).
  bool Open(const std::string& levelId);
  GameRules& Controller() { return *_controller; }
  bool Filling() const { return _filling; }
  void ToggleMode();

  void RefreshCells(std::span<const Vector2Int> cells) override;
  void RefreshCellsPaperMode(std::span<const Vector2Int> cells) override;
  void RefreshMarkedCells(std::span<const Vector2Int> cells) override;
  void ShowHeart(int heart, bool animate) override;
  void ShowHint(int hint) override;
  void OnGameLost() override;
  void OnGameWon() override;
  void StartResultSequence() override;
  void OfferHint() override;

 protected:
  void Update() override;

 private:
  void OnTouchBegan(TouchEvent e);
  void OnDragMoved(TouchEvent e);
  void OnTouchFinished(TouchEvent e);
  // The range from the first cell towards the finger, kept to the row or column it moved along most.
  Vector2Int LockedEnd(Vector2Int cell) const;
  void Notice(const std::string& text);

  BoardUI* _board;
  VisualHelper* _visualHelper;
  engine::ui::Text* _status;
  engine::ui::Text* _mode;
  std::unique_ptr<GameRules> _controller;
  std::unique_ptr<TouchDispatcher> _touches;
  bool _filling = true;
  bool _selecting = false;
  Vector2Int _start{};
  Vector2Int _end{};
  int _heart = 0;
};

void RegisterDevPlayScene();

}  // namespace game
