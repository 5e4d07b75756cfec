#include <gtest/gtest.h>

#include "engine/ui/ListGeometry.h"

namespace engine::ui {
namespace {

TEST(ListGeometry, OffsetsAndVisibleRanges) {
  ListGeometry g;
  // Cells of 100, 50, 200, 100 with 10 between them and 20 of top padding.
  g.Build({100, 50, 200, 100}, 10, 20, 5);
  EXPECT_FLOAT_EQ(g.Top(0), 20);
  EXPECT_FLOAT_EQ(g.Top(2), 20 + 110 + 60);
  EXPECT_FLOAT_EQ(g.ContentHeight(), 20 + 100 + 50 + 200 + 100 + 30 + 5);

  struct Case {
    float scroll, viewport;
    int first, last;
  };
  const Case cases[] = {
      {0, 10, -1, -1},                                           // only the padding shows
      {0, 21, 0, 0},    {0, 200, 0, 2},    {119, 1, 0, 0},       // last unit of cell 0
      {120, 5, -1, -1},                                          // inside the gap after cell 0
      {125, 10, 1, 1},  {400, 1000, 3, 3}, {1000, 100, -1, -1},  // scrolled past the end
  };
  for (const Case& c : cases) {
    int first, last;
    g.VisibleRange(c.scroll, c.viewport, first, last);
    if (c.first < 0) {
      EXPECT_GT(first, last) << c.scroll << "+" << c.viewport;
    } else {
      EXPECT_EQ(first, c.first) << c.scroll << "+" << c.viewport;
      EXPECT_EQ(last, c.last) << c.scroll << "+" << c.viewport;
    }
  }
  ListGeometry empty;
  empty.Build({}, 10, 0, 0);
  int first, last;
  empty.VisibleRange(0, 100, first, last);
  EXPECT_GT(first, last);
}

}  // namespace
}  // namespace engine::ui
