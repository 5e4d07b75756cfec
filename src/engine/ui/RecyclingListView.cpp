/*
 * Keeps live cells only for the indexes near the viewport. ReloadData asks the delegate for count
 * and heights, builds the geometry and sizes the content; UpdateCells then parks cells outside the
 * range and fetches, places and fills the missing ones. Scrolling reaches UpdateCells through the
 * ScrollRect's event, with LateUpdate as a second check. CreateCell takes a cell out of _parked,
 * and UpdateCells enters it in _visible once the delegate returns it. The delegate is held as a
 * plain pointer and must stay alive while set.
 */
#include "engine/ui/RecyclingListView.h"

#include <algorithm>

#include "base/Failure.h"
#include "base/Log.h"
#include "engine/ui/ScrollRect.h"

namespace engine::ui {

// Copies settings and templates only. Delegate, cells and listener id belong to the source list,
// so the copy starts unloaded and needs its own SetDelegate.
RecyclingListView::RecyclingListView(const RecyclingListView& o)
    : Component(o),
      spacing(o.spacing),
      paddingTop(o.paddingTop),
      paddingBottom(o.paddingBottom),
      overscan(o.overscan),
      _templates(o._templates) {}

void RecyclingListView::RegisterTemplate(const std::string& name, Template cellTemplate) {
  // Replacing a name affects later instances only; cells already parked under it are still reused.
  _templates[name] = std::move(cellTemplate);
}

ScrollRect* RecyclingListView::Scroll() const { return Node() ? Node()->GetComponent<ScrollRect>() : nullptr; }

engine::Node* RecyclingListView::Content() const {
  ScrollRect* s = Scroll();
  return s ? s->content.Get() : nullptr;
}

float RecyclingListView::ViewportHeight() const {
  ScrollRect* s = Scroll();
  return s ? s->ViewBounds().height : 0;
}

float RecyclingListView::ScrollOffset() const {
  ScrollRect* s = Scroll();
  if (!s || !s->content.Get()) return 0;
  // Distance from the view's top edge down to the content's top edge.
  const engine::Rect view = s->ViewBounds();
  const engine::Rect content = s->ContentBounds();
  // Rect y grows upward, so content moved up has its top above the view's: content top 120 against
  // view top 0 is a scroll of 120.
  return content.yMax() - view.yMax();
}

RecyclingListCell* RecyclingListView::CreateCell(const std::string& templateName) {
  auto parked = _parked.find(templateName);
  if (parked != _parked.end() && !parked->second.empty()) {
    // A reused cell comes back inactive with index -1; UpdateCells gives it an index and activates
    // it.
    RecyclingListCell* cell = parked->second.back();
    parked->second.pop_back();
    return cell;
  }
  auto it = _templates.find(templateName);
  // Reached through CellForIndex, this exception is caught and logged by UpdateCells; a direct
  // caller has to handle it.
  if (it == _templates.end()) throw base::Failure::Make(base::kTemplateNotFound, templateName);
  engine::Node* content = Content();
  if (!content) throw base::Failure("RecyclingListView needs a ScrollRect with content");
  engine::Node* node = it->second.Instantiate(content);
  if (!node) return nullptr;
  auto* cell = node->GetComponent<RecyclingListCell>();
  if (!cell) cell = node->AddComponent<RecyclingListCell>();
  // Park uses this name to return the cell to the matching pool.
  cell->_template = templateName;
  ++_created;
  return cell;
}

std::size_t RecyclingListView::ParkedCount() const {
  std::size_t n = 0;
  for (const auto& [name, cells] : _parked) n += cells.size();
  return n;
}

// Does not touch _visible: the caller must remove the cell there, or it would be shown and offered
// for reuse at once.
void RecyclingListView::Park(RecyclingListCell* cell) {
  cell->_index = -1;
  if (cell->Node()->ActiveSelf()) cell->Node()->SetActive(false);
  _parked[cell->_template].push_back(cell);
}

RecyclingListCell* RecyclingListView::VisibleCell(int index) const {
  for (RecyclingListCell* c : _visible) {
    if (c->_index == index) return c;
  }
  return nullptr;
}

void RecyclingListView::Place(RecyclingListCell* cell, int index) {
  RectTransform& rt = cell->Node()->Rect();
  // Full width, hanging from the content's top edge.
  rt.anchorMin = {0, 1};
  rt.anchorMax = {1, 1};
  rt.pivot = {0.5f, 1};
  // The anchors span the parent's width, so an x of 0 means exactly that width. With the pivot on
  // the top edge, a cell whose top is 120 sits at y -120.
  rt.sizeDelta = {0, _geometry.Height(index)};
  rt.anchoredPosition = {0, -_geometry.Top(index)};
}

void RecyclingListView::ReloadData() {
  engine::Node* content = Content();
  if (!_delegate || !content) return;
  // With the old cells parked, UpdateCells finds none visible, so it asks for and fills the whole
  // range again.
  for (RecyclingListCell* c : _visible) Park(c);
  _visible.clear();
  int count = 0;
  try {
    count = std::max(0, _delegate->NumberOfCells(*this));
    _heights.resize(static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i) _heights[static_cast<std::size_t>(i)] = _delegate->CellHeight(*this, i);
  } catch (...) {
    base::Log::CurrentException("[RecyclingListView] delegate failed");
    // A delegate that throws halfway leaves an empty list rather than one with partly stale
    // heights.
    _heights.clear();
  }
  _geometry.Build(_heights, spacing, paddingTop, paddingBottom);
  RectTransform& crt = content->Rect();
  crt.anchorMin = {0, 1};
  crt.anchorMax = {1, 1};
  crt.pivot = {0.5f, 1};
  // Height grows downward from the top pivot and anchoredPosition is left alone, so later reloads
  // keep the scroll offset.
  crt.sizeDelta = {0, _geometry.ContentHeight()};
  // Must be set before UpdateCells, which returns at once on an unloaded list.
  _loaded = true;
  _first = 0;
  _last = -1;
  UpdateCells(true);
}

void RecyclingListView::RefreshVisibleCells() {
  if (!_delegate) return;
  // FillCell must not reload or scroll the list from here, since changing _visible would
  // invalidate this loop.
  for (RecyclingListCell* c : _visible) {
    try {
      _delegate->FillCell(*this, *c, c->_index);
    } catch (...) {
      base::Log::CurrentException("[RecyclingListView] FillCell failed");
    }
  }
}

void RecyclingListView::UpdateCells(bool refill) {
  if (!_delegate || !_loaded) return;
  const float view = ViewportHeight();
  const float scroll = ScrollOffset();
  _lastScroll = scroll;
  _lastViewport = view;
  int first = 0, last = -1;
  // The window widens at both ends: scroll 100, view 300 and overscan 50 cover 50 to 450.
  _geometry.VisibleRange(scroll - overscan, view + 2 * overscan, first, last);
  // Park cells that left the range.
  for (std::size_t i = 0; i < _visible.size();) {
    RecyclingListCell* c = _visible[i];
    if (c->_index < first || c->_index > last || c->_index >= _geometry.Count()) {
      Park(c);
      // The last cell fills the hole, so i stays put to examine it. _visible is therefore not in
      // index order, and VisibleCell searches it linearly.
      _visible[i] = _visible.back();
      _visible.pop_back();
    } else {
      ++i;
    }
  }
  for (int index = first; index <= last; ++index) {
    if (!refill && index >= _first && index <= _last && VisibleCell(index)) continue;
    if (VisibleCell(index)) continue;
    RecyclingListCell* cell = nullptr;
    try {
      cell = _delegate->CellForIndex(*this, index);
    } catch (...) {
      base::Log::CurrentException("[RecyclingListView] CellForIndex failed");
    }
    // The index stays blank and is tried again at the next UpdateCells.
    if (!cell) continue;
    cell->_index = index;
    Place(cell, index);
    if (!cell->Node()->ActiveSelf()) cell->Node()->SetActive(true);
    // Recorded before FillCell, so a cell whose fill throws is still tracked and can be parked
    // later.
    _visible.push_back(cell);
    try {
      _delegate->FillCell(*this, *cell, index);
    } catch (...) {
      base::Log::CurrentException("[RecyclingListView] FillCell failed");
    }
  }
  _first = first;
  _last = last;
}

void RecyclingListView::ScrollToIndex(int index) {
  engine::Node* content = Content();
  if (!content || _geometry.Count() == 0) return;
  index = std::clamp(index, 0, _geometry.Count() - 1);
  const float maxScroll = std::max(0.0f, _geometry.ContentHeight() - ViewportHeight());
  // With content 1000 high and a view of 300, a cell at 900 scrolls only to 700, where the
  // content's end meets the view's.
  const float wanted = std::clamp(_geometry.Top(index), 0.0f, maxScroll);
  // Leftover inertia would otherwise carry the content away from the chosen cell.
  if (ScrollRect* s = Scroll()) s->StopMovement();
  content->Rect().anchoredPosition.y += wanted - ScrollOffset();
  UpdateCells(false);
}

void RecyclingListView::SelectCell(int index) {
  if (_delegate) _delegate->OnCellSelected(*this, index);
}

void RecyclingListView::Start() {
  // The scroll area moves its content in its own late update; follow it in the same frame.
  if (ScrollRect* s = Scroll()) {
    _scrollListener = s->onValueChanged.AddListener([this](Vec2) {
      if (_loaded) UpdateCells(false);
    });
  }
  // Without a delegate or content this leaves _loaded false, so a delegate set later needs its own
  // ReloadData call.
  if (!_loaded) ReloadData();
}

void RecyclingListView::OnDestroy() {
  // The listener captures this, so it must not outlive the list. An id of 0 means none was added.
  if (ScrollRect* s = Scroll(); s && _scrollListener) s->onValueChanged.RemoveListener(_scrollListener);
  _scrollListener = 0;
}

void RecyclingListView::LateUpdate() {
  if (!_loaded) return;
  const float scroll = ScrollOffset();
  const float view = ViewportHeight();
  // Catches changes that came without a scroll event, such as a resized viewport.
  if (scroll != _lastScroll || view != _lastViewport) UpdateCells(false);
}

}  // namespace engine::ui
