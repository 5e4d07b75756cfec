#pragma once
// Where the cells of a vertical list sit: cumulative offsets from the top and the range visible in a
// viewport. Kept apart from the list view so the arithmetic is tested with plain numbers.
#include <cstddef>
#include <vector>

namespace engine::ui {

class ListGeometry {
 public:
  // heights[i] of cell i; spacing between cells; padding above the first and below the last.
  void Build(const std::vector<float>& heights, float spacing, float paddingTop, float paddingBottom);
  int Count() const { return static_cast<int>(_tops.size()); }
  float Top(int index) const { return _tops[static_cast<size_t>(index)]; }
  float Height(int index) const { return _heights[static_cast<size_t>(index)]; }
  float ContentHeight() const { return _content; }
  // Cells intersecting [scroll, scroll + viewport) (offsets from the content's top). Empty: first > last.
  void VisibleRange(float scroll, float viewport, int& first, int& last) const;

 private:
  std::vector<float> _tops, _heights;
  float _content = 0;
};

}  // namespace engine::ui
