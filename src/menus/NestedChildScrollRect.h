#pragma once
// The scrolling area of a list that sits on a page of the swipe-paged main menu: a drag that starts
// more sideways than up or down belongs to the pages (the list stays still), any other drag scrolls
// the list. The pages are the first ancestor carrying a SwipePages, looked up when the list wakes.
#include "engine/ui/ScrollRect.h"

namespace engine::ui {
class SwipePages;
}

namespace game {

class NestedChildScrollRect : public engine::ui::ScrollRect {
 public:
  NestedChildScrollRect() = default;
  NestedChildScrollRect(const NestedChildScrollRect& o) : engine::ui::ScrollRect(o) {}

  void OnInitializePotentialDrag(engine::PointerEventData& e) override;
  void OnBeginDrag(engine::PointerEventData& e) override;
  void OnDrag(engine::PointerEventData& e) override;
  void OnEndDrag(engine::PointerEventData& e) override;

  engine::ui::SwipePages* ParentScroll() const { return _parentScroll.Get(); }
  bool DraggingParent() const { return _draggingParent; }

 protected:
  void Awake() override;
  void OnTransformParentChanged() override;

 private:
  void FindParent();
  engine::Ref<engine::ui::SwipePages> _parentScroll;
  bool _draggingParent = false;
};

}  // namespace game
