/*
 * Each Update polls the input source and feeds either the touch or the mouse-and-key path, and
 * both drive the same Handle methods. Those methods hold the gesture state and raise the events,
 * with positions already converted to layout units. A single touch ends as a tap or as a drag, and
 * a second finger takes it over and turns it into a two-finger gesture. Since state carries over
 * between frames, Update has to run every frame for phases and key presses to be seen.
 */
#include "board/TouchDispatcher.h"

#include "board/VisualHelper.h"
#include "engine/EventSystem.h"
#include "platform/Screen.h"

namespace game {

namespace {
platform::Key KeyOf(PointerKey key) { return key == PointerKey::Z ? 'z' : 'x'; }
constexpr int kMousePointer = -1;
}  // namespace

int EngineTouchInput::TouchCount() const { return platform::Input::TouchCount(); }
TouchPoint EngineTouchInput::GetTouch(int index) const {
  const platform::Touch& t = platform::Input::GetTouch(index);
  return {t.fingerId, t.position, t.phase};
}
bool EngineTouchInput::IsOverControl(const TouchPoint& touch) const {
  return engine::EventSystem::IsPointerOverControl(touch.fingerId);
}
float EngineTouchInput::ScreenWidth() const { return static_cast<float>(platform::Screen::Width()); }
engine::Vec2 EngineTouchInput::MousePosition() const { return platform::Input::MousePosition(); }
bool EngineTouchInput::MouseButtonDown(int button) const { return platform::Input::GetMouseButtonDown(button); }
bool EngineTouchInput::MouseButtonUp(int button) const { return platform::Input::GetMouseButtonUp(button); }
bool EngineTouchInput::KeyDown(PointerKey key) const { return platform::Input::GetKeyDown(KeyOf(key)); }
bool EngineTouchInput::KeyHeld(PointerKey key) const { return platform::Input::GetKey(KeyOf(key)); }
bool EngineTouchInput::KeyUp(PointerKey key) const { return platform::Input::GetKeyUp(KeyOf(key)); }
bool EngineTouchInput::IsPointerOverControl() const { return engine::EventSystem::IsPointerOverControl(kMousePointer); }

// The delegated constructor runs first with a null input, so the owned one can only be plugged in
// here. Both platform switches are global and outlive this object.
TouchDispatcher::TouchDispatcher(const VisualHelper& visualHelper) : TouchDispatcher(visualHelper, nullptr) {
  _ownInput = std::make_unique<EngineTouchInput>();
  _input = _ownInput.get();
  platform::Input::SetMultiTouchEnabled(true);
  platform::Input::SetSimulateTouchesFromMouse(true);
}

TouchDispatcher::~TouchDispatcher() = default;

TouchDispatcher::TouchDispatcher(const VisualHelper& visualHelper, ITouchInput* input)
    : _visualHelper(&visualHelper), _input(input) {
  _dragThreshold = 0.1f;
  Enable = true;
  const VisualHelper& v = visualHelper;
  // Taken once from the board layout, so VisualHelper must hold its final sizes before
  // construction. The mouse path uses this point as its fixed second finger.
  _midPoint = {v.BoardSize.x * 0.5f + v.BoardStartPos.x, v.BoardStartPos.y + (v.CanvasSize.y - v.BoardSize.y * 0.5f)};
}

// One factor, from the widths, serves both axes: with a 1080 canvas on a 1440 px screen it is
// 0.75, and (720, 1600) becomes (540, 1200).
engine::Vec2 TouchDispatcher::Convert(engine::Vec2 screenPos) const {
  const float width = _input ? _input->ScreenWidth() : _visualHelper->Screen().width;
  return screenPos * (_visualHelper->CanvasSize.x / width);
}

void TouchDispatcher::Update() {
  // Switching Enable off in mid-gesture raises no end event and leaves the touch flags as they
  // were.
  if (!Enable || !_input) return;
  if (UsePointer)
    HandleTouchOnEditor();
  else
    HandleTouchOnMobile();
}

void TouchDispatcher::HandleTouchOnMobile() {
  const int n = _input->TouchCount();
  if (n == 0) {
    // A two-finger gesture ends here, once no finger is left. Lifting just one keeps _isMultiTouch
    // set, which stops the remaining finger from dragging.
    if (_isMultiTouch) HandleSecondTouchEnded();
    return;
  }
  if ((n == 1 && !_isMultiTouch) || !EnableMultiTouch) {
    const TouchPoint touch = _input->GetTouch(0);
    const engine::Vec2 pos = Convert(touch.position);
    // Controls block only a touch that is not yet tracked; a drag already under way may pass over
    // a button.
    if (!_isTouching && _input->IsOverControl(touch)) return;
    switch (touch.phase) {
      case TouchPhase::Began:
      case TouchPhase::Moved:
        // Moved also starts a touch when none is tracked, so a missed Began does not lose the
        // finger.
        if (_isTouching)
          HandleTouchMoved(pos);
        else
          HandleTouchBegan(pos);
        break;
      case TouchPhase::Ended:
      case TouchPhase::Canceled: HandleTouchEnded(pos); break;
      case TouchPhase::Stationary: break;
    }
    return;
  }
  if (n == 1) {
    // One finger of a pinch was lifted: the next second finger starts a fresh gesture.
    _isMultiTouchStarted = false;
    return;
  }
  const TouchPoint first = _input->GetTouch(0);
  const TouchPoint second = _input->GetTouch(1);
  const engine::Vec2 p1 = Convert(first.position);
  const engine::Vec2 p2 = Convert(second.position);
  if (_input->IsOverControl(first) || _input->IsOverControl(second)) return;
  if (first.phase == TouchPhase::Canceled || second.phase == TouchPhase::Canceled) {
    HandleSecondTouchEnded();
  } else if (_isMultiTouchStarted) {
    HandleSecondTouchMoved(p1, p2);
  } else {
    HandleSecondTouchBegan(p1, p2);
  }
}

void TouchDispatcher::HandleTouchOnEditor() {
  const engine::Vec2 pointer = Convert(_input->MousePosition());
  if (!_isTouching && _input->IsPointerOverControl()) return;
  if (_input->MouseButtonDown(0) && !_isMultiTouch) {
    HandleTouchBegan(pointer);
    return;
  }
  if (_input->MouseButtonUp(0) || _input->MouseButtonUp(1)) {
    if (_isMultiTouch)
      HandleSecondTouchEnded();
    else
      HandleTouchEnded(pointer);
    return;
  }
  if (!_isTouching && !_isMultiTouch) return;
  // Z puts the second finger at the board's middle, so moving the mouse changes the spread as a
  // pinch does. X puts both fingers on the mouse, which keeps the spread at zero and leaves a pure
  // pan.
  if (_input->KeyDown(PointerKey::Z)) {
    HandleSecondTouchBegan(pointer, _midPoint);
    return;
  }
  if (!_input->KeyHeld(PointerKey::Z)) {
    if (_input->KeyUp(PointerKey::Z)) {
      // This also clears _isTouching, so the mouse button must be pressed again before anything
      // else is tracked.
      HandleSecondTouchEnded();
    } else if (_input->KeyDown(PointerKey::X)) {
      HandleSecondTouchBegan(pointer, pointer);
    } else if (_input->KeyHeld(PointerKey::X)) {
      HandleSecondTouchMoved(pointer, pointer);
    } else if (!_isMultiTouch) {
      HandleTouchMoved(pointer);
    } else {
      HandleSecondTouchMoved(pointer, _midPoint);
    }
    return;
  }
  HandleSecondTouchMoved(pointer, _midPoint);
}

void TouchDispatcher::HandleTouchBegan(engine::Vec2 pos) {
  _touchEvent.pos = pos;
  _isTouching = true;
  _lastPosition = pos;
  _touchEvent.startPos = pos;
  // deltaPos keeps what the previous event left; began receivers must not read it.
  if (OnTouchBegan.Count() > 0) OnTouchBegan.InvokeForward(kListenerContext, TouchEvent(_touchEvent));
}

void TouchDispatcher::HandleTouchMoved(engine::Vec2 pos) {
  if (!_isTouching) return;
  // Once dragging, the distance no longer matters, so returning to the start point does not
  // interrupt the drag.
  if (engine::Vec2::Distance(_touchEvent.startPos, pos) > _dragThreshold || _isDragging) {
    if (_isDragging) {
      InvokeTouchEvent(OnDragMoved, pos);
    } else {
      _isDragging = true;
      InvokeTouchEvent(OnDragBegan, pos);
    }
  }
  // Updated below the threshold too, so the first drag delta covers only the last step: from x 100
  // through 100.05 to 100.3, OnDragBegan gets 0.25, not 0.3.
  _lastPosition = pos;
}

void TouchDispatcher::HandleTouchEnded(engine::Vec2 pos) {
  // A finger already taken over by a two-finger gesture stops here and raises no tap.
  if (!_isTouching) return;
  _isTouching = false;
  _isMultiTouch = false;
  if (_isDragging) {
    _isDragging = false;
    InvokeTouchEvent(OnDragEnded, pos);
  } else {
    InvokeTouchEvent(OnTouchEnded, pos);
  }
}

void TouchDispatcher::InvokeTouchEvent(TouchList& list, engine::Vec2 pos) {
  _touchEvent.pos = pos;
  // Callers must update _lastPosition only after this call, or the delta would be zero.
  _touchEvent.deltaPos = pos - _lastPosition;
  if (list.Count() > 0) list.InvokeForward(kListenerContext, TouchEvent(_touchEvent));
}

void TouchDispatcher::HandleSecondTouchBegan(engine::Vec2 pos1, engine::Vec2 pos2) {
  _multiTouchEvent.pos1 = pos1;
  _multiTouchEvent.pos2 = pos2;
  // Fingers at (200, 300) and (600, 500) give centre (400, 400) and spread (400, 200). When a
  // second finger returns, these are captured afresh and began is raised again with no end in
  // between.
  _multiTouchEvent.baseCenter = (pos1 + pos2) / 2;
  _multiTouchEvent.baseDelta = pos2 - pos1;
  // The single touch is abandoned without an end event; the receiver cancels what it started.
  _isTouching = false;
  _isMultiTouch = true;
  _isMultiTouchStarted = true;
  if (OnMultiTouchBegan.Count() > 0)
    OnMultiTouchBegan.InvokeForward(kListenerContext, MultiTouchEvent(_multiTouchEvent));
}

void TouchDispatcher::HandleSecondTouchMoved(engine::Vec2 pos1, engine::Vec2 pos2) {
  _multiTouchEvent.pos1 = pos1;
  _multiTouchEvent.pos2 = pos2;
  // The base values stay untouched, so receivers can compare delta with baseDelta: a length of 600
  // against 300 means the fingers are twice as far apart.
  _multiTouchEvent.delta = pos2 - pos1;
  if (OnMultiTouchMoved.Count() > 0)
    OnMultiTouchMoved.InvokeForward(kListenerContext, MultiTouchEvent(_multiTouchEvent));
}

// The end event carries the positions of the last begin or move, as no newer ones are passed in.
void TouchDispatcher::HandleSecondTouchEnded() {
  _isTouching = false;
  _isMultiTouch = false;
  _isMultiTouchStarted = false;
  if (OnMultiTouchEnded.Count() > 0)
    OnMultiTouchEnded.InvokeForward(kListenerContext, MultiTouchEvent(_multiTouchEvent));
}

}  // namespace game
