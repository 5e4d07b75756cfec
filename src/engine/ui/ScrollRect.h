#pragma once
// A scrolling area: the content node moves inside the viewport when dragged (after the event
// system's drag threshold), keeps moving with inertia, and is held inside the viewport either
// elastically (springs back) or clamped. normalizedPosition is 0..1 per axis: x 0 = left edge shown,
// y 0 = bottom shown, 1 = top shown. onValueChanged fires whenever the position changed in a frame.
#include "engine/EventSystem.h"
#include "engine/ui/Event.h"

namespace engine::ui {

class ScrollRect : public Component,
                   public IInitializePotentialDragHandler,
                   public IBeginDragHandler,
                   public IDragHandler,
                   public IEndDragHandler,
                   public IScrollHandler {
 public:
  enum class MovementType { Unrestricted, Elastic, Clamped };

  NodeHandle content;
  NodeHandle viewport;  // none: this node's rect
  bool horizontal = true;
  bool vertical = true;
  MovementType movementType = MovementType::Elastic;
  float elasticity = 0.1f;
  bool inertia = true;
  float decelerationRate = 0.135f;  // velocity kept per second
  float scrollSensitivity = 1;      // mouse wheel
  Event<Vec2> onValueChanged;

  ScrollRect() = default;
  ScrollRect(const ScrollRect&) = default;

  Vec2 NormalizedPosition() const;
  void SetNormalizedPosition(Vec2 v);
  float HorizontalNormalizedPosition() const { return NormalizedPosition().x; }
  float VerticalNormalizedPosition() const { return NormalizedPosition().y; }
  void SetHorizontalNormalizedPosition(float v) { SetNormalizedPosition(v, 0); }
  void SetVerticalNormalizedPosition(float v) { SetNormalizedPosition(v, 1); }
  void SetNormalizedPosition(float v, int axis);

  Vec2 Velocity() const { return _velocity; }
  void SetVelocity(Vec2 v) { _velocity = v; }
  void StopMovement() { _velocity = {}; }
  bool Dragging() const { return _dragging; }

  // Content bounds and viewport bounds, in the viewport's local space.
  engine::Rect ContentBounds() const;
  engine::Rect ViewBounds() const;

  void OnInitializePotentialDrag(PointerEventData& e) override;
  void OnBeginDrag(PointerEventData& e) override;
  void OnDrag(PointerEventData& e) override;
  void OnEndDrag(PointerEventData& e) override;
  void OnScroll(PointerEventData& e) override;
  void LateUpdate() override;
  void OnEnable() override;
  void OnDisable() override;

  // Spring and rubber-band helpers (also used by the paged container).
  static float RubberDelta(float overStretching, float viewSize);
  static float SmoothDamp(float current, float target, float& velocity, float smoothTime, float dt);

 protected:
  void OnCloned(const CloneMap& map) override;

 private:
  engine::Node* ViewNode() const;
  Vec2 CalculateOffset(Vec2 delta) const;
  void SetContentAnchoredPosition(Vec2 p);
  void NotifyIfMoved();

  Vec2 _velocity;
  bool _dragging = false;
  Vec2 _pointerStart;
  Vec2 _contentStart;
  Vec2 _prevPosition;
  engine::Rect _prevContent, _prevView;
  bool _hasPrev = false;
};

}  // namespace engine::ui
