#pragma once
// The base of controls: interactable flag (and canvas groups above), press state from pointer events,
// and a tint of the target graphic per state (normal, pressed, disabled) that fades over a short time.
// The tint multiplies the graphic's own colour, so code may still set that colour freely.
#include "engine/Component.h"
#include "engine/EventSystem.h"
#include "engine/Graphic.h"

namespace engine::ui {

struct ColorBlock {
  Color normalColor{1, 1, 1, 1};
  Color pressedColor{0.784f, 0.784f, 0.784f, 1};
  Color disabledColor{0.784f, 0.784f, 0.784f, 0.5f};
  float colorMultiplier = 1;
  float fadeDuration = 0.1f;
};

class Selectable : public Component,
                   public IPointerDownHandler,
                   public IPointerUpHandler,
                   public IPointerEnterHandler,
                   public IPointerExitHandler {
 public:
  enum class Transition { None, ColorTint };
  enum class State { Normal, Pressed, Disabled };

  Transition transition = Transition::ColorTint;
  ColorBlock colors;
  // Scale of the node while pressed (1: no change).
  float pressedScale = 1;

  bool Interactable() const { return _interactable; }
  void SetInteractable(bool on);
  // Interactable and not switched off by a canvas group above.
  bool IsInteractable() const;
  State CurrentState() const { return _state; }
  bool IsPressed() const { return _pressed && _inside; }

  Graphic* TargetGraphic() const { return _target.Get(); }
  void SetTargetGraphic(Graphic* g);

  void OnPointerDown(PointerEventData& e) override;
  void OnPointerUp(PointerEventData& e) override;
  void OnPointerEnter(PointerEventData& e) override;
  void OnPointerExit(PointerEventData& e) override;

  void Awake() override;
  void OnEnable() override;
  void OnDisable() override;
  void Update() override;

 protected:
  Selectable() = default;
  Selectable(const Selectable& o);
  void OnCloned(const CloneMap& map) override;
  // The state changed (after the tint was started).
  virtual void OnStateChanged(State) {}

 private:
  State ComputeState() const;
  void ApplyState(bool instant);

  bool _interactable = true;
  bool _pressed = false;
  bool _inside = false;
  State _state = State::Normal;
  Ref<Graphic> _target;
  // Tint fade: the colour last written, the untinted colour, and the fade from → to.
  Color _base{1, 1, 1, 1};
  Color _written{1, 1, 1, 1};
  bool _hasWritten = false;
  Color _tintFrom{1, 1, 1, 1}, _tintTo{1, 1, 1, 1}, _tint{1, 1, 1, 1};
  float _fadeElapsed = 0, _fadeDuration = 0;
  bool _scaled = false;
  Vec2 _scaleBefore{1, 1};
};

}  // namespace engine::ui
