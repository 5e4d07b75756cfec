#pragma once
// The arithmetic of horizontal/vertical layout groups along one axis, apart from any node so it can
// be tested with plain numbers. Offsets run from the group's start edge inward (left edge for x, top
// edge for y).
#include <cstddef>
#include <vector>

namespace engine::ui {

struct LayoutItem {
  float min = 0;
  float preferred = 0;
  float flexible = 0;
  float current = 0;  // the child's present size, used when the group does not control it
};

struct LayoutSlot {
  float offset = 0;  // from the start edge to the child's start edge
  float size = 0;    // the size the child gets (its own when the group does not control it)
};

struct AxisSettings {
  float paddingStart = 0, paddingEnd = 0;
  float spacing = 0;         // only along the stacking axis
  float alignment = 0;       // 0 start, 0.5 middle, 1 end (from the group's child alignment)
  bool controlSize = false;  // the group sets the child's size
  bool forceExpand = false;  // children soak up spare space (flexible at least 1)
};

struct AxisTotals {
  float min = 0, preferred = 0, flexible = 0;
};

// Totals the group reports to its own parent (padding and spacing included).
AxisTotals SumAxis(const std::vector<LayoutItem>& items, const AxisSettings& s, bool stacking);

// Places items along the axis inside `size`. stacking: the axis the children are laid out along.
void LayoutAxis(const std::vector<LayoutItem>& items, float size, const AxisSettings& s, bool stacking,
                std::vector<LayoutSlot>& out);

}  // namespace engine::ui
