#pragma once
// Turns the platform's raw touches into the puzzle screen's gestures: one finger that begins, drags
// and ends, and a two-finger gesture (pinch zoom and pan) that begins, moves and ends. Positions are
// layout units from the bottom-left corner. Touches that start on an interactive control are ignored.
// A plain object: the game controller owns one per level and calls Update from its own frame step.
#include <cstdint>

#include <memory>

#include "base/DelegateList.h"
#include "engine/Math.h"
#include "platform/Input.h"

namespace game {

class VisualHelper;

struct TouchEvent {
  engine::Vec2 pos;       // current position
  engine::Vec2 deltaPos;  // movement since the previous processed position
  engine::Vec2 startPos;  // where the touch began
};

struct MultiTouchEvent {
  engine::Vec2 pos1;
  engine::Vec2 pos2;
  engine::Vec2 baseCenter;  // midpoint of the fingers when the gesture began
  engine::Vec2 baseDelta;   // pos2 - pos1 when the gesture began
  engine::Vec2 delta;       // pos2 - pos1 at the latest move
};

using TouchPhase = platform::TouchPhase;

// One active touch as the platform reports it, in screen pixels from the bottom-left corner.
struct TouchPoint {
  int fingerId = 0;
  engine::Vec2 position;
  TouchPhase phase = TouchPhase::Stationary;
};

enum class PointerKey : std::uint8_t { Z, X };

// What the dispatcher reads each frame. The game plugs in the engine's input; tests a script.
class ITouchInput {
 public:
  virtual ~ITouchInput() = default;
  virtual int TouchCount() const = 0;
  virtual TouchPoint GetTouch(int index) const = 0;
  // The touch (or, for the pointer, the mouse) lies over an interactive control.
  virtual bool IsOverControl(const TouchPoint& touch) const = 0;
  virtual float ScreenWidth() const = 0;

  // Desktop pointer: the mouse and two keys. Buttons: 0 left, 1 right.
  virtual engine::Vec2 MousePosition() const { return {}; }
  virtual bool MouseButtonDown(int /*button*/) const { return false; }
  virtual bool MouseButtonUp(int /*button*/) const { return false; }
  virtual bool KeyDown(PointerKey) const { return false; }
  virtual bool KeyHeld(PointerKey) const { return false; }
  virtual bool KeyUp(PointerKey) const { return false; }
  virtual bool IsPointerOverControl() const { return false; }
};

// The engine's input: platform touches, the mouse, the Z and X keys, and the event system's answer
// to "is this over a control".
class EngineTouchInput : public ITouchInput {
 public:
  int TouchCount() const override;
  TouchPoint GetTouch(int index) const override;
  bool IsOverControl(const TouchPoint& touch) const override;
  float ScreenWidth() const override;
  engine::Vec2 MousePosition() const override;
  bool MouseButtonDown(int button) const override;
  bool MouseButtonUp(int button) const override;
  bool KeyDown(PointerKey key) const override;
  bool KeyHeld(PointerKey key) const override;
  bool KeyUp(PointerKey key) const override;
  bool IsPointerOverControl() const override;
};

class TouchDispatcher {
 public:
  using TouchList = base::DelegateList<void(TouchEvent)>;
  using MultiTouchList = base::DelegateList<void(MultiTouchEvent)>;

  TouchList OnTouchBegan;
  TouchList OnTouchEnded;
  TouchList OnTouchCancelled;  // never raised; subscribers exist for symmetry with the platform
  TouchList OnDragBegan;
  TouchList OnDragMoved;
  TouchList OnDragEnded;
  MultiTouchList OnMultiTouchBegan;
  MultiTouchList OnMultiTouchMoved;
  MultiTouchList OnMultiTouchEnded;

  // Reads the engine's touches, mouse and keys; switches on multi-touch tracking and touches
  // simulated from the mouse.
  explicit TouchDispatcher(const VisualHelper& visualHelper);
  // Reads `input` instead (not owned; may be null until SetInput).
  TouchDispatcher(const VisualHelper& visualHelper, ITouchInput* input);
  ~TouchDispatcher();

  void SetInput(ITouchInput* input) { _input = input; }

  // Off: Update does nothing (set when the level is won).
  bool Enable = true;
  // Off: only the first finger is ever read.
  bool EnableMultiTouch = false;
  // Desktop development runs: read the mouse and the Z / X keys instead of touches.
  bool UsePointer = false;

  void Update();
  void HandleTouchOnMobile();
  void HandleTouchOnEditor();

  void HandleTouchBegan(engine::Vec2 pos);
  void HandleTouchMoved(engine::Vec2 pos);
  void HandleTouchEnded(engine::Vec2 pos);
  void HandleSecondTouchBegan(engine::Vec2 pos1, engine::Vec2 pos2);
  void HandleSecondTouchMoved(engine::Vec2 pos1, engine::Vec2 pos2);
  void HandleSecondTouchEnded();

  bool IsTouching() const { return _isTouching; }
  bool IsDragging() const { return _isDragging; }
  bool IsMultiTouch() const { return _isMultiTouch; }
  bool IsMultiTouchStarted() const { return _isMultiTouchStarted; }
  engine::Vec2 MidPoint() const { return _midPoint; }

 private:
  void InvokeTouchEvent(TouchList& list, engine::Vec2 pos);
  engine::Vec2 Convert(engine::Vec2 screenPos) const;

  static constexpr const char* kListenerContext = "[TouchDispatcher] Listener failed";

  float _dragThreshold = 0.1f;
  const VisualHelper* _visualHelper;
  ITouchInput* _input;
  std::unique_ptr<ITouchInput> _ownInput;
  bool _isTouching = false;
  bool _isDragging = false;
  engine::Vec2 _lastPosition;
  TouchEvent _touchEvent;
  MultiTouchEvent _multiTouchEvent;
  bool _isMultiTouch = false;
  bool _isMultiTouchStarted = false;
  engine::Vec2 _midPoint;
};

}  // namespace game
