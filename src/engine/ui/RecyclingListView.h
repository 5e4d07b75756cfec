#pragma once
// A vertical list that keeps only its visible cells. The delegate says how many cells there are, how
// tall each is, which template a cell comes from (by asking the list to CreateCell("name")), and
// fills a cell before it shows. Cells that scroll out are parked inactive and reused for the next
// index that needs the same template. Works on the ScrollRect of its node (content and viewport).
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/Node.h"
#include "engine/ui/ListGeometry.h"

namespace engine::ui {

class ScrollRect;
class RecyclingListView;

// Added to every cell the list creates.
class RecyclingListCell : public Component {
 public:
  RecyclingListCell() = default;
  RecyclingListCell(const RecyclingListCell&) = default;
  int Index() const { return _index; }
  const std::string& TemplateName() const { return _template; }

 private:
  friend class RecyclingListView;
  int _index = -1;
  std::string _template;
};

class IRecyclingListDelegate {
 public:
  virtual ~IRecyclingListDelegate() = default;
  virtual int NumberOfCells(RecyclingListView& list) = 0;
  virtual float CellHeight(RecyclingListView& list, int index) = 0;
  // Return list.CreateCell("template") for the index.
  virtual RecyclingListCell* CellForIndex(RecyclingListView& list, int index) = 0;
  virtual void FillCell(RecyclingListView& list, RecyclingListCell& cell, int index) = 0;
  virtual void OnCellSelected(RecyclingListView& list, int index) { (void)list, (void)index; }
};

class RecyclingListView : public Component {
 public:
  float spacing = 0;
  float paddingTop = 0, paddingBottom = 0;
  // Cells built beyond each edge of the viewport, in layout units, so a fast fling shows no gap.
  float overscan = 0;

  RecyclingListView() = default;
  RecyclingListView(const RecyclingListView& o);

  void RegisterTemplate(const std::string& name, Template cellTemplate);
  void SetDelegate(IRecyclingListDelegate* d) { _delegate = d; }
  IRecyclingListDelegate* Delegate() const { return _delegate; }

  // A cell of that template: a parked one if there is one, else a new instance.
  RecyclingListCell* CreateCell(const std::string& templateName);

  // Count and heights asked again, every visible cell filled again.
  void ReloadData();
  // Visible cells filled again (data changed, layout did not).
  void RefreshVisibleCells();
  // Scrolls so cell index is at the top (as far as the content allows).
  void ScrollToIndex(int index);
  void SelectCell(int index);

  int CellCount() const { return _geometry.Count(); }
  // The visible cell showing index, or null.
  RecyclingListCell* VisibleCell(int index) const;
  const std::vector<RecyclingListCell*>& VisibleCells() const { return _visible; }
  std::size_t ParkedCount() const;
  std::size_t CreatedCount() const { return _created; }
  ScrollRect* Scroll() const;

  void Start() override;
  void LateUpdate() override;
  void OnDestroy() override;

 private:
  engine::Node* Content() const;
  float ViewportHeight() const;
  float ScrollOffset() const;  // content's distance scrolled from the top
  void Park(RecyclingListCell* cell);
  void UpdateCells(bool refill);
  void Place(RecyclingListCell* cell, int index);

  IRecyclingListDelegate* _delegate = nullptr;
  std::unordered_map<std::string, Template> _templates;
  std::unordered_map<std::string, std::vector<RecyclingListCell*>> _parked;
  std::vector<RecyclingListCell*> _visible;
  std::vector<float> _heights;
  ListGeometry _geometry;
  int _first = 0, _last = -1;
  bool _loaded = false;
  float _lastScroll = -1, _lastViewport = -1;
  std::size_t _created = 0;
  std::uint32_t _scrollListener = 0;
};

}  // namespace engine::ui
