/*
 * Stacks cell heights into running top offsets, then searches those offsets for the cells a
 * viewport overlaps. Top and Height do not check their index, which must be below Count.
 */
#include "engine/ui/ListGeometry.h"

#include <algorithm>

namespace engine::ui {

void ListGeometry::Build(const std::vector<float>& heights, float spacing, float paddingTop, float paddingBottom) {
  _tops.resize(heights.size());
  _heights.assign(heights.begin(), heights.end());
  float y = paddingTop;
  for (size_t i = 0; i < heights.size(); ++i) {
    // Negative heights become 0 so that, with non-negative spacing, _tops stays ascending as
    // upper_bound requires.
    _heights[i] = std::max(0.0f, heights[i]);
    _tops[i] = y;
    y += _heights[i] + (i + 1 < heights.size() ? spacing : 0);
  }
  _content = y + paddingBottom;
}

void ListGeometry::VisibleRange(float scroll, float viewport, int& first, int& last) const {
  first = 0;
  last = -1;
  if (_tops.empty() || viewport <= 0) return;
  const float bottom = scroll + viewport;
  // First cell whose bottom edge is below the viewport's top.
  auto it = std::upper_bound(_tops.begin(), _tops.end(), scroll);
  // Tops 0 and 60 with heights of 50, scrolled to 55: the search steps back to cell 0, which ends
  // at 50, so the next line moves on to cell 1.
  size_t i = it == _tops.begin() ? 0 : static_cast<size_t>(it - _tops.begin()) - 1;
  if (_tops[i] + _heights[i] <= scroll && i + 1 < _tops.size()) ++i;
  if (_tops[i] + _heights[i] <= scroll || _tops[i] >= bottom) return;
  first = static_cast<int>(i);
  size_t j = i;
  while (j + 1 < _tops.size() && _tops[j + 1] < bottom) ++j;
  last = static_cast<int>(j);
}

}  // namespace engine::ui
