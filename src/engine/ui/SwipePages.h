#pragma once
// Pages side by side (or stacked) in a viewport, one page per screenful. A swipe moves to the next or
// previous page when it went far enough or fast enough, otherwise the page snaps back; the snap is a
// tween. Pages are the active children of `content`, sized to the viewport every frame.
#include "engine/Ease.h"
#include "engine/EventSystem.h"
#include "engine/Tween.h"
#include "engine/ui/Event.h"

namespace engine::ui {

class SwipePages : public Component,
                   public IInitializePotentialDragHandler,
                   public IBeginDragHandler,
                   public IDragHandler,
                   public IEndDragHandler {
 public:
  NodeHandle content;
  bool horizontal = true;
  float snapDuration = 0.25f;
  Ease snapEase = Ease::OutCubic;
  // A swipe changes page past this fraction of a page, or faster than flickSpeed (units per second).
  float swipeThreshold = 0.2f;
  float flickSpeed = 800;
  Event<int> onPageChanged;

  SwipePages() = default;
  SwipePages(const SwipePages& o);

  // Lays the pages out and shows the current page without animation.
  void Init();
  int CurrentPage() const { return _page; }
  int PageCount() const;
  void SetPage(int page, bool animated = true);
  void NextPage(bool animated = true) { SetPage(_page + 1, animated); }
  void PreviousPage(bool animated = true) { SetPage(_page - 1, animated); }
  bool Dragging() const { return _dragging; }
  bool Snapping() const { return _snap.IsActive() && !_snap.IsComplete(); }

  void OnInitializePotentialDrag(PointerEventData& e) override;
  void OnBeginDrag(PointerEventData& e) override;
  void OnDrag(PointerEventData& e) override;
  void OnEndDrag(PointerEventData& e) override;
  void LateUpdate() override;
  void OnDisable() override;

 protected:
  void OnCloned(const CloneMap& map) override;

 private:
  float PageSize() const;
  float PageOffset(int page) const;  // content position showing that page
  float ContentPos() const;
  void SetContentPos(float v);
  void LayoutPages();
  bool PointerLocal(Vec2 screen, float& along) const;

  int _page = 0;
  bool _dragging = false;
  float _pointerStart = 0, _contentStart = 0;
  float _lastPointer = 0, _speed = 0;
  double _lastTime = 0;
  Tween _snap;
};

}  // namespace engine::ui
