#pragma once
// The controls of the game screen around the board: the Fill and Mark buttons and the d-pad (two
// layout variants, one shown), the heart counter, the hint button and counter, the colour-mode
// button, and the bar with level list, next level, tips, in-game settings and share. It reports d-pad
// moves and action presses to the game controller through OnCellSelected / OnCellAction and shows
// the counters the controller hands it.
//
//   GameUI* ui = GameUI::Create(canvasRoot, board);
//   ui->OnCellSelected.Add(...); ui->OnCellAction.Add(...);
//   ui->Setup(level); ui->UpdateHeart(heart, false); ui->UpdateHint(inventory.hint);
#include <functional>
#include <string>

#include "base/DelegateList.h"
#include "base/Connection.h"
#include "game/InteractionMode.h"
#include "game/Vector2Int.h"
#include "engine/Component.h"
#include "engine/Routine.h"

namespace engine {
class CanvasGroup;
class Image;
class Node;
namespace ui {
class Button;
class Text;
}  // namespace ui
}  // namespace engine

namespace game {

class BoardUI;
class LevelRuntimeData;
class TutorialConfig;
class UserInventoryData;
class UserSettingData;
class VisualHelper;
struct SettingChangedSignal;

// One layout variant of the control group: the d-pad and the two action buttons.
struct GameControlUI {
  engine::Node* root = nullptr;
  engine::Node* dPad = nullptr;
  engine::Image* imgButtonFill = nullptr;
  engine::Image* imgButtonMark = nullptr;
  float height = 0;  // layout units the variant needs
};

class GameUI : public engine::Component {
 public:
  static constexpr const char* kScreenShotName = "screenshot.png";
  static constexpr float kDpadHoldDelay = 0.5f;
  static constexpr float kDpadRepeat = 0.1f;
  enum Direction { Top = 0, Bottom = 1, Left = 2, Right = 3 };

  // Builds the controls under parent (a node covering the layout space). The board is the one the
  // colour-mode button recolours.
  static GameUI* Create(engine::Node* parent, BoardUI* board);

  // Raised with the cursor offset (cell rows count downwards) and for an action press.
  base::DelegateList<void(Vector2Int)> OnCellSelected;
  base::DelegateList<void()> OnCellAction;
  // The hint button and the back button; the game controller answers them.
  base::DelegateList<void()> OnHintPressed;
  base::DelegateList<void()> OnBackPressed;
  // Undo and redo of the last fill or mark; the controller answers them.
  base::DelegateList<void()> OnUndoPressed;
  base::DelegateList<void()> OnRedoPressed;

  void Setup(const LevelRuntimeData& levelRuntime);
  void UpdateHeart(int heart, bool anim);
  void UpdateHint(int hint);
  // Greys out undo and redo while there is nothing to take back or do again.
  void UpdateHistory(bool canUndo, bool canRedo);
  void SetInteractable(bool interactable, bool fade);

  ActionType GetActionType() const { return _actionType; }
  void SetActionType(ActionType type);

  void OnFillPressed();
  void OnFillReleased();
  void OnMarkPressed();
  void OnMarkReleased();
  void OnDpadTopHolding(bool value) { OnDpadHolding(Top, value); }
  void OnDpadBottomHolding(bool value) { OnDpadHolding(Bottom, value); }
  void OnDpadLeftHolding(bool value) { OnDpadHolding(Left, value); }
  void OnDpadRightHolding(bool value) { OnDpadHolding(Right, value); }
  void DpadAction(Direction direction);

  void OnNextLevelPressed();
  void OnListPressed();
  void OnTipsPressed();
  void OnInGameSettingPressed();
  void OnSharePressed();
  void OnSwitchColorPressed();
  void UpdateSwitchColorMode();
  // The d-pad and the colour switch follow their settings.
  void OnSettingChanged(const SettingChangedSignal& signal);
  void UpdateDpadVisibility();
  void OnInventoryChanged();

  // What the screen opens for the in-game settings; set by the game screen.
  std::function<void()> showInGameSettings;

  // Read access for the screen, tools and tests.
  const GameControlUI& ActiveControlUI() const { return *_activeControlUI; }
  const GameControlUI& ControlUI916() const { return _controlUIGroup_9_16; }
  const GameControlUI& ControlUI916Taller() const { return _controlUIGroup_9_16_Taller; }
  engine::CanvasGroup* ControlGroup() const { return _controlGroup; }
  engine::Node* HeartGroup() const { return _heartGroup; }
  engine::ui::Text* HeartText() const { return _heartText; }
  engine::ui::Text* HintText() const { return _hintText; }
  engine::Node* HintButton() const { return _hintButton; }
  engine::Node* ColorButton() const { return _colorButton; }
  engine::Node* BackButton() const { return _backButton; }
  engine::Node* WholeBoardButton() const { return _fitButton; }
  engine::ui::Button* UndoButton() const { return _undoButton; }
  engine::ui::Button* RedoButton() const { return _redoButton; }
  engine::Image* ImgSwitchColorActive() const { return _imgSwitchColorActive; }
  engine::Image* ImgSwitchColorDeactive() const { return _imgSwitchColorDeactive; }
  bool DpadHoldingStarted() const { return _dpadHoldingStarted; }

 protected:
  void OnDestroy() override;
  void OnDisable() override;

 private:
  struct Parts;
  void OnDpadHolding(Direction direction, bool value);
  engine::Routine HoldRoutine(Direction direction);
  engine::Routine ShowDialogs();
  // The tutorial this level opening shows, if any.
  const TutorialConfig* DueTutorial() const;
  engine::Routine ShareScreenshot();
  void StopHold();
  void LayOut();
  void LoadScene(const char* name);

  BoardUI* _board = nullptr;
  VisualHelper* _visualHelper = nullptr;
  UserInventoryData* _userInventory = nullptr;
  UserSettingData* _userSetting = nullptr;

  engine::Node* _root = nullptr;
  engine::Node* _controlRoot = nullptr;
  engine::CanvasGroup* _controlGroup = nullptr;
  engine::Node* _statusRow = nullptr;
  engine::Node* _bottomBar = nullptr;
  engine::Node* _backButton = nullptr;
  engine::Node* _fitButton = nullptr;
  engine::Node* _heartGroup = nullptr;
  engine::ui::Text* _heartText = nullptr;
  engine::Node* _hintButton = nullptr;
  engine::ui::Text* _hintText = nullptr;
  engine::Node* _colorButton = nullptr;
  engine::ui::Button* _undoButton = nullptr;
  engine::ui::Button* _redoButton = nullptr;
  engine::Image* _imgSwitchColorActive = nullptr;
  engine::Image* _imgSwitchColorDeactive = nullptr;
  GameControlUI _controlUIGroup_9_16;
  GameControlUI _controlUIGroup_9_16_Taller;
  GameControlUI* _activeControlUI = &_controlUIGroup_9_16;

  bool _isPressing = false;
  bool _dpadPressing = false;
  bool _dpadHoldingStarted = false;
  engine::RoutineHandle _holdRoutine;
  ActionType _actionType = ActionType::Fill;
  int _levelRows = 0;
  int _levelColumns = 0;
  base::Connection _settingChanged;
  base::Connection _onInventory;
};

}  // namespace game
