/*
 * Turns the size wishes of a list of items into totals, and into an offset and size for each along
 * one axis. Both public functions pass the items through Effective first, so reported totals and
 * actual placement agree on what an item wants. Along the stacking axis LayoutAxis shares out the
 * size by the totals from SumAxis; across it, each item is placed on its own within the padded
 * inner size.
 */
#include "engine/ui/LayoutCalc.h"

#include <algorithm>

namespace engine::ui {

namespace {
struct Sizes {
  float min, preferred, flexible;
};

// Without controlSize the present size is both min and preferred, so the item cannot shrink.
// forceExpand comes last because it must give such items a flexible share too.
Sizes Effective(const LayoutItem& item, const AxisSettings& s) {
  Sizes z{item.min, std::max(item.min, item.preferred), item.flexible};
  if (!s.controlSize) z = {item.current, item.current, 0};
  if (s.forceExpand) z.flexible = std::max(z.flexible, 1.0f);
  return z;
}
}  // namespace

AxisTotals SumAxis(const std::vector<LayoutItem>& items, const AxisSettings& s, bool stacking) {
  AxisTotals t;
  const float pad = s.paddingStart + s.paddingEnd;
  for (const LayoutItem& item : items) {
    const Sizes z = Effective(item, s);
    if (stacking) {
      t.min += z.min;
      t.preferred += z.preferred;
      t.flexible += z.flexible;
    } else {
      t.min = std::max(t.min, z.min);
      t.preferred = std::max(t.preferred, z.preferred);
      t.flexible = std::max(t.flexible, z.flexible);
    }
  }
  // Three items at spacing 10 add 20. The size check also keeps the unsigned size() - 1 from
  // wrapping on an empty list.
  if (stacking && items.size() > 1) {
    const float gaps = s.spacing * static_cast<float>(items.size() - 1);
    t.min += gaps;
    t.preferred += gaps;
  }
  t.min += pad;
  t.preferred += pad;
  t.preferred = std::max(t.min, t.preferred);
  return t;
}

void LayoutAxis(const std::vector<LayoutItem>& items, float size, const AxisSettings& s, bool stacking,
                std::vector<LayoutSlot>& out) {
  out.resize(items.size());
  const float inner = size - s.paddingStart - s.paddingEnd;
  if (!stacking) {
    for (size_t i = 0; i < items.size(); ++i) {
      const Sizes z = Effective(items[i], s);
      // Across the stack each child takes the inner size, bounded by its min and (unless it may
      // grow) its preferred size, and is aligned inside the rest.
      const float childSize = s.controlSize
                                  ? std::clamp(inner, z.min, z.flexible > 0 ? std::max(inner, z.min) : z.preferred)
                                  : items[i].current;
      const float slotSize = s.forceExpand && !s.controlSize ? std::max(inner, childSize) : childSize;
      const float slotStart = s.paddingStart + (inner - slotSize) * s.alignment;
      // The two shifts add up to (inner - childSize) * alignment: a child of 40 in an inner size
      // of 100 at 0.5 starts 30 past the padding.
      out[i] = {slotStart + (slotSize - childSize) * s.alignment, childSize};
    }
    return;
  }
  const AxisTotals totals = SumAxis(items, s, true);
  float minMaxLerp = 0;
  // Equal totals would divide by zero, so the lerp stays 0. With totals of min 40 and preferred
  // 100, a size of 70 gives 0.5; below 40 it gives 0, and the items keep their min and overrun the
  // end.
  if (totals.min != totals.preferred) {
    minMaxLerp = std::clamp((size - totals.min) / (totals.preferred - totals.min), 0.0f, 1.0f);
  }
  float perFlexible = 0;
  // A spare 40 over flexible weights 1 and 3 gives 10 per unit, so the items grow by 10 and 30.
  if (size > totals.preferred && totals.flexible > 0) perFlexible = (size - totals.preferred) / totals.flexible;
  float pos = s.paddingStart;
  // With no flexible item to take the spare space, the whole block is shifted by the alignment
  // instead.
  if (totals.flexible == 0 && totals.preferred < size) {
    pos += (size - totals.preferred) * s.alignment;
  }
  for (size_t i = 0; i < items.size(); ++i) {
    const Sizes z = Effective(items[i], s);
    const float slot = z.min + (z.preferred - z.min) * minMaxLerp + z.flexible * perFlexible;
    if (s.controlSize) {
      out[i] = {pos, slot};
    } else {
      // The child keeps its size and sits in its slot by the alignment.
      const float own = items[i].current;
      out[i] = {pos + (slot - own) * s.alignment, own};
    }
    pos += slot + s.spacing;
  }
}

}  // namespace engine::ui
