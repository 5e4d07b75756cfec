/*
 * Turns pointer events, the interactable flag and the canvas groups above into one state, and
 * drives the target's tint and the node's scale from it. The pointer handlers record _pressed and
 * _inside; ApplyState derives the state from them, changes the scale and starts a fade, which
 * Update then advances. _base is the untinted colour and _written the last one put on the graphic.
 * A graphic that differs from _written counts as recoloured from outside, so each write must
 * update _written too.
 */
#include "engine/ui/Selectable.h"

#include "engine/CanvasGroup.h"
#include "engine/Node.h"
#include "engine/Time.h"

namespace engine::ui {

Selectable::Selectable(const Selectable& o)
    : Component(o),
      transition(o.transition),
      colors(o.colors),
      pressedScale(o.pressedScale),
      _interactable(o._interactable),
      _target(o._target) {}

void Selectable::OnCloned(const CloneMap& map) { _target = map.Map(_target.Get()); }

void Selectable::SetTargetGraphic(Graphic* g) {
  // The old graphic gets its untinted colour back only if it still shows our last write; a colour
  // set since then by other code is kept.
  if (Graphic* old = _target.Get(); old && _hasWritten && old->color == _written) old->color = _base;
  _target = g;
  _hasWritten = false;
  ApplyState(true);
}

void Selectable::SetInteractable(bool on) {
  if (_interactable == on) return;
  _interactable = on;
  // Drops the press, so switching the control on again under a held pointer does not return it to
  // Pressed.
  if (!on) _pressed = false;
  ApplyState(false);
}

bool Selectable::IsInteractable() const { return _interactable && CanvasGroup::GroupsAllowInteraction(Node()); }

Selectable::State Selectable::ComputeState() const {
  if (!IsInteractable()) return State::Disabled;
  // Both flags are needed: dragging off a held control shows Normal, and dragging back on shows
  // Pressed again.
  if (_pressed && _inside) return State::Pressed;
  return State::Normal;
}

void Selectable::Awake() {
  if (!_target) {
    if (Graphic* g = Node()->GetGraphic()) _target = g;
  }
}

void Selectable::OnEnable() { ApplyState(true); }

void Selectable::OnDisable() {
  _pressed = false;
  _inside = false;
  // Restored here because ApplyState skips scaling altogether once pressedScale is 1, which would
  // leave a scaled node shrunk or enlarged.
  if (_scaled) {
    Node()->Rect().localScale = _scaleBefore;
    _scaled = false;
  }
  ApplyState(true);
}

void Selectable::OnPointerDown(PointerEventData& e) {
  (void)e;
  if (!IsInteractable()) return;
  _pressed = true;
  _inside = true;
  ApplyState(false);
}

void Selectable::OnPointerUp(PointerEventData& e) {
  (void)e;
  _pressed = false;
  ApplyState(false);
}

void Selectable::OnPointerEnter(PointerEventData& e) {
  (void)e;
  _inside = true;
  ApplyState(false);
}

void Selectable::OnPointerExit(PointerEventData& e) {
  (void)e;
  _inside = false;
  ApplyState(false);
}

void Selectable::ApplyState(bool instant) {
  const State state = ComputeState();
  const bool changed = state != _state;
  _state = state;
  if (pressedScale != 1 && Node()) {
    RectTransform& rt = Node()->Rect();
    // _scaled lets the scale be applied once per press; a second pass would save the already
    // scaled size as the one to restore.
    if (state == State::Pressed && !_scaled) {
      _scaleBefore = rt.localScale;
      rt.localScale = _scaleBefore * pressedScale;
      _scaled = true;
    } else if (state != State::Pressed && _scaled) {
      rt.localScale = _scaleBefore;
      _scaled = false;
    }
  }
  Graphic* g = _target.Get();
  if (g) {
    Color tint{1, 1, 1, 1};
    if (transition == Transition::ColorTint) {
      const Color& c = state == State::Pressed    ? colors.pressedColor
                       : state == State::Disabled ? colors.disabledColor
                                                  : colors.normalColor;
      tint = c * colors.colorMultiplier;
      // The multiplier is meant for the colour channels, so alpha is taken from the block
      // unchanged.
      tint.a = c.a;
    }
    // Starts from the tint reached so far, so a release halfway from 1 to 0.784 fades back from
    // 0.892 without a jump.
    _tintFrom = _tint;
    _tintTo = tint;
    _fadeElapsed = 0;
    _fadeDuration = instant ? 0 : colors.fadeDuration;
    if (_fadeDuration <= 0) {
      _tint = _tintTo;
      // Write through the same path as the fade.
      if (!_hasWritten || g->color != _written) _base = g->color;
      g->color = _base * _tint;
      _written = g->color;
      _hasWritten = true;
    }
  }
  if (changed) OnStateChanged(state);
}

void Selectable::Update() {
  // Canvas groups above may switch interaction off without telling us.
  if (ComputeState() != _state) ApplyState(false);
  Graphic* g = _target.Get();
  if (!g) return;
  // Someone else set the colour: that is the new untinted colour.
  if (_hasWritten && g->color != _written) _base = g->color;
  if (!_hasWritten) _base = g->color;
  // Unscaled time keeps the fade running while the game's time scale is zero. With a duration of
  // 0.1, 0.05 elapsed gives t = 0.5.
  if (_fadeElapsed < _fadeDuration) {
    _fadeElapsed += Time::UnscaledDeltaTime();
    const float t = _fadeDuration > 0 ? std::min(1.0f, _fadeElapsed / _fadeDuration) : 1.0f;
    _tint = Color::Lerp(_tintFrom, _tintTo, t);
  } else {
    _tint = _tintTo;
  }
  const Color next = _base * _tint;
  if (!_hasWritten || next != g->color) g->color = next;
  _written = g->color;
  _hasWritten = true;
}

}  // namespace engine::ui
