#include <gtest/gtest.h>

#include "UiFixture.h"
#include "engine/ui/LayoutCalc.h"
#include "engine/ui/LayoutGroup.h"
#include "engine/ui/Text.h"

namespace engine::ui {
namespace {

std::vector<LayoutSlot> Lay(std::vector<LayoutItem> items, float size, AxisSettings s, bool stacking) {
  std::vector<LayoutSlot> out;
  LayoutAxis(items, size, s, stacking, out);
  return out;
}

TEST(LayoutCalc, StackingAxisSharesSpaceBetweenMinPreferredAndFlexible) {
  AxisSettings s;
  s.paddingStart = 10;
  s.paddingEnd = 10;
  s.spacing = 5;
  s.controlSize = true;
  const std::vector<LayoutItem> items = {{20, 40, 0}, {20, 40, 1}, {10, 10, 3}};
  // totals: min 10+20+20+10+5+5+10 = 80, preferred 10+40+40+10+10+10 = 120, flexible 4.
  const AxisTotals t = SumAxis(items, s, true);
  EXPECT_FLOAT_EQ(t.min, 80);
  EXPECT_FLOAT_EQ(t.preferred, 120);
  EXPECT_FLOAT_EQ(t.flexible, 4);

  struct Case {
    float size;
    float sizes[3];
    float offsets[3];
  };
  const Case cases[] = {
      {80, {20, 20, 10}, {10, 35, 60}},    // at the minimum
      {100, {30, 30, 10}, {10, 45, 80}},   // halfway to preferred
      {120, {40, 40, 10}, {10, 55, 100}},  // preferred
      {160, {40, 50, 40}, {10, 55, 110}},  // spare 40 over flexible 4: 10 per unit
      {50, {20, 20, 10}, {10, 35, 60}},    // below the minimum: children overflow, never shrink
  };
  for (const Case& c : cases) {
    auto out = Lay(items, c.size, s, true);
    for (int i = 0; i < 3; ++i) {
      EXPECT_FLOAT_EQ(out[i].size, c.sizes[i]) << "size " << c.size << " child " << i;
      EXPECT_FLOAT_EQ(out[i].offset, c.offsets[i]) << "size " << c.size << " child " << i;
    }
  }
}

TEST(LayoutCalc, AlignmentForceExpandAndUncontrolledChildren) {
  AxisSettings s;
  s.spacing = 10;
  s.controlSize = true;
  s.alignment = 0.5f;
  // No flexible child: the block of 50 is centred in 100.
  auto centred = Lay({{0, 20, 0}, {0, 20, 0}}, 100, s, true);
  EXPECT_FLOAT_EQ(centred[0].offset, 25);
  EXPECT_FLOAT_EQ(centred[1].offset, 55);

  // Force expand: spare space shared equally, alignment irrelevant.
  s.forceExpand = true;
  auto expanded = Lay({{0, 20, 0}, {0, 20, 0}}, 100, s, true);
  EXPECT_FLOAT_EQ(expanded[0].size, 45);
  EXPECT_FLOAT_EQ(expanded[1].offset, 55);

  // Not controlling sizes but expanding: children keep their size, centred in equal slots.
  s.controlSize = false;
  std::vector<LayoutItem> fixed = {{0, 0, 0, 20}, {0, 0, 0, 30}};
  auto slots = Lay(fixed, 100, s, true);
  EXPECT_FLOAT_EQ(slots[0].size, 20);
  // Spare 40 gives each slot 20 more: slots 0..40 and 50..100.
  EXPECT_FLOAT_EQ(slots[0].offset, 10);
  EXPECT_FLOAT_EQ(slots[1].size, 30);
  EXPECT_FLOAT_EQ(slots[1].offset, 60);
}

TEST(LayoutCalc, CrossAxisClampsToPreferredUnlessFlexible) {
  AxisSettings s;
  s.paddingStart = 5;
  s.paddingEnd = 15;
  s.controlSize = true;
  s.alignment = 1;  // end (bottom / right)
  auto out = Lay({{10, 30, 0}, {10, 30, 1}, {120, 130, 0}}, 100, s, false);
  EXPECT_FLOAT_EQ(out[0].size, 30);
  EXPECT_FLOAT_EQ(out[0].offset, 5 + 80 - 30);
  EXPECT_FLOAT_EQ(out[1].size, 80);
  EXPECT_FLOAT_EQ(out[1].offset, 5);
  EXPECT_FLOAT_EQ(out[2].size, 120);  // never below its minimum
  s.forceExpand = true;
  EXPECT_FLOAT_EQ(Lay({{10, 30, 0}}, 100, s, false)[0].size, 80);
}

class LayoutGroupTest : public testing::UiTest {};

TEST_F(LayoutGroupTest, VerticalGroupStacksChildrenFromTheTopWithElementsAndIgnoredOnes) {
  Node* box = Place("Hints", 540, 960, 200, 600);  // top edge at y = 1260
  auto* group = box->AddComponent<VerticalLayoutGroup>();
  group->padding = {10, 10, 20, 20};
  group->spacing = 5;
  group->childControlWidth = true;
  group->childControlHeight = true;
  group->childForceExpandWidth = true;
  group->childForceExpandHeight = false;
  Node* a = Node::Create("A", box);
  a->AddComponent<LayoutElement>()->preferredHeight = 100;
  Node* hidden = Node::Create("Hidden", box);
  hidden->AddComponent<LayoutElement>()->preferredHeight = 1000;
  hidden->SetActive(false);
  Node* free = Node::Create("Free", box);
  free->AddComponent<LayoutElement>()->ignoreLayout = true;
  free->Rect().sizeDelta = {33, 33};
  Node* b = Node::Create("B", box);
  auto* be = b->AddComponent<LayoutElement>();
  be->preferredHeight = 50;
  be->flexibleHeight = 1;
  app.Step();
  // A: below the top padding, full inner width.
  EXPECT_EQ(a->Rect().WorldRect(), engine::Rect(450, 1260 - 20 - 100, 180, 100));
  // B takes the rest of the height: 600 - 40 padding - 100 - 5 spacing.
  EXPECT_EQ(b->Rect().WorldRect(), engine::Rect(450, 680, 180, 455));
  EXPECT_EQ(free->Rect().sizeDelta, Vec2(33, 33));
  // The group reports its own preferred size to a parent.
  EXPECT_FLOAT_EQ(group->LayoutPreferred(1), 20 + 100 + 5 + 50 + 20);
}

TEST_F(LayoutGroupTest, HorizontalGroupSizesTextsByTheirPreferredWidth) {
  Node* row = Place("RowHint_0", 540, 960, 1000, 80);
  auto* group = row->AddComponent<HorizontalLayoutGroup>();
  group->spacing = 10;
  group->childAlignment = Alignment::MiddleRight;
  group->childControlWidth = true;
  group->childControlHeight = true;
  group->childForceExpandWidth = false;
  group->childForceExpandHeight = false;
  Text* texts[3];
  const char* numbers[] = {"1", "12", "3"};
  for (int i = 0; i < 3; ++i) {
    Node* n = Node::Create("Number", row);
    texts[i] = n->AddComponent<Text>(numbers[i], 40);
    texts[i]->horizontalOverflow = HorizontalWrap::Overflow;
  }
  app.Step(2);
  const float w0 = texts[0]->PreferredWidth(), w1 = texts[1]->PreferredWidth();
  EXPECT_GT(w1, w0 * 1.5f);
  // Right-aligned: the last number ends at the group's right edge; widths follow the texts.
  const engine::Rect r2 = texts[2]->Node()->Rect().WorldRect();
  EXPECT_NEAR(r2.xMax(), 1040, 0.01);
  const engine::Rect r1 = texts[1]->Node()->Rect().WorldRect();
  EXPECT_NEAR(r1.width, w1, 0.01);
  EXPECT_NEAR(r2.x - r1.xMax(), 10, 0.01);
  // Vertically centred at the text's own height.
  EXPECT_NEAR(r1.center().y, 960, 0.01);
  EXPECT_NEAR(r1.height, texts[1]->PreferredHeight(), 0.01);
}

TEST_F(LayoutGroupTest, ContentSizeFitterGrowsAListToItsRows) {
  Node* content = Place("Content", 540, 960, 500, 10);
  content->Rect().pivot = {0.5f, 1};
  auto* group = content->AddComponent<VerticalLayoutGroup>();
  group->spacing = 10;
  group->padding.top = 5;
  group->childControlHeight = true;
  group->childForceExpandHeight = false;
  auto* fitter = content->AddComponent<ContentSizeFitter>();
  fitter->verticalFit = ContentSizeFitter::Fit::PreferredSize;
  for (int i = 0; i < 4; ++i) Node::Create("Row", content)->AddComponent<LayoutElement>()->preferredHeight = 100;
  app.Step();
  EXPECT_FLOAT_EQ(content->Rect().Size().y, 5 + 4 * 100 + 3 * 10);
  EXPECT_FLOAT_EQ(content->Rect().Size().x, 500);  // unconstrained axis untouched
}

}  // namespace
}  // namespace engine::ui
