#pragma once
// An on/off control with an optional checkmark graphic, and groups in which at most one is on.
#include <vector>

#include "engine/ui/Event.h"
#include "engine/ui/Selectable.h"

namespace engine::ui {

class ToggleGroup;

class Toggle : public Selectable, public IPointerClickHandler {
 public:
  Event<bool> onValueChanged;
  // Shown while on (its node is activated and deactivated).
  NodeHandle checkmark;

  Toggle() = default;
  Toggle(const Toggle& o);

  bool IsOn() const { return _isOn; }
  void SetIsOn(bool on);
  void SetIsOnWithoutNotify(bool on);
  ToggleGroup* Group() const { return _group.Get(); }
  void SetGroup(ToggleGroup* group);

  void OnPointerClick(PointerEventData& e) override;
  void OnEnable() override;
  void Start() override;
  void OnDestroy() override;

 protected:
  void OnCloned(const CloneMap& map) override;

 private:
  friend class ToggleGroup;
  void Set(bool on, bool notify);
  void ShowCheckmark();
  bool _isOn = false;
  Ref<ToggleGroup> _group;
};

class ToggleGroup : public Component {
 public:
  // Whether tapping the one toggle that is on may turn it off.
  bool allowSwitchOff = false;

  ToggleGroup() = default;
  ToggleGroup(const ToggleGroup& o) : Component(o), allowSwitchOff(o.allowSwitchOff) {}

  bool AnyTogglesOn() const;
  Toggle* ActiveToggle() const;
  void SetAllTogglesOff(bool notify = true);
  const std::vector<Toggle*>& Toggles() const { return _toggles; }

 private:
  friend class Toggle;
  void Register(Toggle* t);
  void Unregister(Toggle* t);
  void NotifyOn(Toggle* t, bool notify);
  std::vector<Toggle*> _toggles;
};

}  // namespace engine::ui
