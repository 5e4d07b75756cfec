/*
 * Keeps a toggle's on/off state, its checkmark node and its group in agreement. Clicks and both
 * setters go through Set, which applies the group's rule, stores the state, lets the group switch
 * the others off and fires the toggle's own event last. SetGroup enters a toggle into the group's
 * list of plain pointers, which is why OnDestroy has to take it out again.
 */
#include "engine/ui/Toggle.h"

#include <algorithm>

#include "engine/Node.h"

namespace engine::ui {

Toggle::Toggle(const Toggle& o)
    : Selectable(o), IPointerClickHandler(o), onValueChanged(o.onValueChanged), checkmark(o.checkmark), _isOn(o._isOn) {
  // The copy joins the group when it is cloned (OnCloned) or set up again.
  _group = o._group;
}

void Toggle::OnCloned(const CloneMap& map) {
  Selectable::OnCloned(map);
  if (engine::Node* c = checkmark.Get()) checkmark = map.Map(c);
  ToggleGroup* g = map.Map(_group.Get());
  // The copy constructor copied the group without registering, so the reference is cleared and
  // SetGroup handles this as a first join.
  _group = nullptr;
  SetGroup(g);
}

void Toggle::SetGroup(ToggleGroup* group) {
  if (ToggleGroup* old = _group.Get()) old->Unregister(this);
  _group = group;
  if (group) {
    group->Register(this);
    // A toggle that joins while on switches the group's others off without events.
    if (_isOn) group->NotifyOn(this, false);
  }
}

void Toggle::SetIsOn(bool on) { Set(on, true); }
void Toggle::SetIsOnWithoutNotify(bool on) { Set(on, false); }

void Toggle::Set(bool on, bool notify) {
  // The rule binds an active, enabled toggle; an inactive one can be switched off even as the
  // last.
  if (ToggleGroup* g = _group.Get(); g && !on && _isOn && !g->allowSwitchOff && IsActiveAndEnabled()) {
    // The last one on in a group that needs one stays on.
    bool otherOn = false;
    for (Toggle* t : g->_toggles) otherOn = otherOn || (t != this && t->_isOn);
    if (!otherOn) return;
  }
  if (_isOn == on) {
    ShowCheckmark();
    return;
  }
  _isOn = on;
  ShowCheckmark();
  if (on) {
    // Runs after _isOn is set, so listeners of the toggles being switched off already see this one
    // on. Their false events come before this toggle's true event.
    if (ToggleGroup* g = _group.Get()) g->NotifyOn(this, notify);
  }
  if (notify) onValueChanged.Invoke(on);
}

void Toggle::ShowCheckmark() {
  if (engine::Node* c = checkmark.Get(); c && c->ActiveSelf() != _isOn) c->SetActive(_isOn);
}

void Toggle::OnPointerClick(PointerEventData& e) {
  (void)e;
  if (!IsActiveAndEnabled() || !IsInteractable()) return;
  SetIsOn(!_isOn);
}

void Toggle::OnEnable() {
  Selectable::OnEnable();
  ShowCheckmark();
}

// The checkmark is usually assigned after the component was added.
void Toggle::Start() { ShowCheckmark(); }

void Toggle::OnDestroy() {
  if (ToggleGroup* g = _group.Get()) g->Unregister(this);
  _group = nullptr;
}

void ToggleGroup::Register(Toggle* t) {
  if (std::find(_toggles.begin(), _toggles.end(), t) == _toggles.end()) _toggles.push_back(t);
}

void ToggleGroup::Unregister(Toggle* t) { std::erase(_toggles, t); }

void ToggleGroup::NotifyOn(Toggle* on, bool notify) {
  for (Toggle* t : _toggles) {
    if (t != on && t->_isOn) {
      t->_isOn = false;
      t->ShowCheckmark();
      if (notify) t->onValueChanged.Invoke(false);
    }
  }
}

bool ToggleGroup::AnyTogglesOn() const { return ActiveToggle() != nullptr; }

Toggle* ToggleGroup::ActiveToggle() const {
  for (Toggle* t : _toggles) {
    if (t->_isOn) return t;
  }
  return nullptr;
}

void ToggleGroup::SetAllTogglesOff(bool notify) {
  for (Toggle* t : _toggles) {
    if (t->_isOn) {
      t->_isOn = false;
      t->ShowCheckmark();
      if (notify) t->onValueChanged.Invoke(false);
    }
  }
}

}  // namespace engine::ui
