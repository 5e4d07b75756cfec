/*
 * Keeps a number between two limits and shows it through the anchors of the fill and handle nodes.
 * A press or drag goes to ValueFromPointer, which turns the screen point into a fraction of the
 * track and passes it on as a normalized value. Each change of the value ends in Set, which
 * clamps, updates the anchors and then notifies.
 */
#include "engine/ui/Slider.h"

#include <algorithm>
#include <cmath>

#include "engine/Node.h"

namespace engine::ui {

void Slider::OnCloned(const CloneMap& map) {
  Selectable::OnCloned(map);
  if (engine::Node* n = fillRect.Get()) fillRect = map.Map(n);
  if (engine::Node* n = handleRect.Get()) handleRect = map.Map(n);
}

float Slider::Clamp(float v) const {
  // The limits are sorted first because std::clamp needs low <= high; a slider from 10 down to 0
  // therefore works.
  v = std::clamp(v, std::min(_min, _max), std::max(_min, _max));
  if (wholeNumbers) v = std::round(v);
  return v;
}

void Slider::SetMinValue(float v) {
  _min = v;
  // Brings the current value into the new range: 8 with a new maximum of 5 becomes 5 and notifies.
  Set(_value, true);
  UpdateVisuals();
}

void Slider::SetMaxValue(float v) {
  _max = v;
  Set(_value, true);
  UpdateVisuals();
}

void Slider::SetValue(float v) { Set(v, true); }
void Slider::SetValueWithoutNotify(float v) { Set(v, false); }

void Slider::Set(float v, bool notify) {
  v = Clamp(v);
  const bool changed = v != _value;
  _value = v;
  UpdateVisuals();
  // Compared after clamping, so asking for 12 on a 0..10 slider already at 10 stays silent. The
  // value and anchors are up to date before listeners run.
  if (changed && notify) onValueChanged.Invoke(v);
}

float Slider::NormalizedValue() const {
  // Equal limits would divide by zero.
  if (_max == _min) return 0;
  return std::clamp((_value - _min) / (_max - _min), 0.0f, 1.0f);
}

void Slider::SetNormalizedValue(float t) { SetValue(_min + (_max - _min) * t); }

void Slider::UpdateVisuals() {
  const float t = NormalizedValue();
  const int axis = Axis();
  auto set = [axis](Vec2& v, float value) { (axis == 0 ? v.x : v.y) = value; };
  if (engine::Node* fill = fillRect.Get()) {
    RectTransform& rt = fill->Rect();
    // A reversed fill grows from the far end: t 0.25 covers 0.75..1.
    if (Reversed()) {
      set(rt.anchorMin, 1 - t);
      set(rt.anchorMax, 1);
    } else {
      set(rt.anchorMin, 0);
      set(rt.anchorMax, t);
    }
  }
  if (engine::Node* handle = handleRect.Get()) {
    RectTransform& rt = handle->Rect();
    const float at = Reversed() ? 1 - t : t;
    set(rt.anchorMin, at);
    set(rt.anchorMax, at);
  }
}

void Slider::ValueFromPointer(Vec2 screen) {
  // The track is the handle's (or fill's) parent, else the slider itself.
  const engine::Node* track = Node();
  if (engine::Node* h = handleRect.Get(); h && h->Parent()) {
    track = h->Parent();
  } else if (engine::Node* f = fillRect.Get(); f && f->Parent()) {
    track = f->Parent();
  }
  Vec2 local;
  if (!track->Rect().ScreenPointToLocal(screen, &local)) return;
  const engine::Rect r = track->Rect().rect();
  const int axis = Axis();
  const float size = axis == 0 ? r.width : r.height;
  if (size <= 0) return;
  // With a track starting at -100 and 200 wide, a local x of 50 gives 150 / 200 = 0.75, or 0.25
  // when reversed.
  float t = ((axis == 0 ? local.x - r.x : local.y - r.y)) / size;
  t = std::clamp(t, 0.0f, 1.0f);
  if (Reversed()) t = 1 - t;
  SetNormalizedValue(t);
}

void Slider::OnPointerDown(PointerEventData& e) {
  Selectable::OnPointerDown(e);
  if (!IsInteractable()) return;
  ValueFromPointer(e.position);
}

void Slider::OnInitializePotentialDrag(PointerEventData& e) {
  // The slider answers at once, without waiting for the drag threshold.
  e.useDragThreshold = false;
}

void Slider::OnDrag(PointerEventData& e) {
  if (!IsInteractable()) return;
  ValueFromPointer(e.position);
}

void Slider::OnEnable() {
  Selectable::OnEnable();
  UpdateVisuals();
}

}  // namespace engine::ui
