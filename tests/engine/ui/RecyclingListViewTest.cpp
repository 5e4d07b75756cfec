#include "engine/ui/RecyclingListView.h"

#include <map>
#include <set>
#include <string>

#include "UiFixture.h"
#include "base/Failure.h"
#include "engine/RectMask.h"
#include "engine/ui/ScrollRect.h"
#include "engine/ui/Text.h"

namespace engine::ui {
namespace {

// Rows of 100 units, every tenth a 300-unit header from another template.
class Rows : public IRecyclingListDelegate {
 public:
  int count = 100;
  std::map<int, int> fills;  // index → times filled
  int NumberOfCells(RecyclingListView&) override { return count; }
  float CellHeight(RecyclingListView&, int i) override { return i % 10 == 0 ? 300.0f : 100.0f; }
  RecyclingListCell* CellForIndex(RecyclingListView& list, int i) override {
    return list.CreateCell(i % 10 == 0 ? "header" : "row");
  }
  void FillCell(RecyclingListView&, RecyclingListCell& cell, int i) override {
    ++fills[i];
    cell.Node()->GetComponent<Text>()->SetText(std::to_string(i));
  }
};

Template CellTemplate(const char* name) {
  return Template([name](Node* parent) {
    Node* n = Node::Create(name, parent);
    n->AddComponent<Text>("", 30);
    return n;
  });
}

class RecyclingListViewTest : public testing::UiTest {
 protected:
  void SetUp() override {
    UiTest::SetUp();
    view = Place("LevelList", 540, 960, 600, 800);
    view->AddComponent<SolidRect>();
    view->AddComponent<RectMask>();
    content = Node::Create("Content", view);
    scroll = view->AddComponent<ScrollRect>();
    scroll->content = content;
    scroll->horizontal = false;
    scroll->inertia = false;
    list = view->AddComponent<RecyclingListView>();
    list->RegisterTemplate("row", CellTemplate("row"));
    list->RegisterTemplate("header", CellTemplate("header"));
    list->SetDelegate(&rows);
    app.Step();
  }
  std::set<int> Shown() const {
    std::set<int> s;
    for (auto* c : list->VisibleCells()) s.insert(c->Index());
    return s;
  }

  Rows rows;
  Node* view = nullptr;
  Node* content = nullptr;
  ScrollRect* scroll = nullptr;
  RecyclingListView* list = nullptr;
};

TEST_F(RecyclingListViewTest, OnlyVisibleCellsExistAndAreReusedWhileScrolling) {
  // 800 units show the 300 header and five rows.
  EXPECT_EQ(Shown(), (std::set<int>{0, 1, 2, 3, 4, 5}));
  EXPECT_FLOAT_EQ(content->Rect().sizeDelta.y, 10 * 300 + 90 * 100);
  const std::size_t created = list->CreatedCount();
  EXPECT_EQ(created, 6u);
  // Scroll the whole list through, one viewport at a time.
  for (int step = 0; step < 22; ++step) {
    content->Rect().anchoredPosition.y += 550;
    app.Step();
  }
  app.Step(60);  // back inside the bounds: the last cells show
  // A cell never exists twice, and each shows the index it was filled for.
  std::set<int> seen;
  for (auto* c : list->VisibleCells()) {
    EXPECT_TRUE(seen.insert(c->Index()).second);
    EXPECT_EQ(c->Node()->GetComponent<Text>()->GetText(), std::to_string(c->Index()));
    EXPECT_EQ(c->TemplateName(), c->Index() % 10 == 0 ? "header" : "row");
  }
  EXPECT_TRUE(Shown().count(99));
  // Reuse: far fewer cells than rows, rows and headers from their own pools.
  EXPECT_LE(list->CreatedCount(), 16u);
  const std::size_t all = list->VisibleCells().size() + list->ParkedCount();
  EXPECT_EQ(all, list->CreatedCount());
  EXPECT_EQ(content->ChildCount(), list->CreatedCount());
  for (int i = 0; i < 100; ++i) EXPECT_GE(rows.fills[i], 1) << i;
}

TEST_F(RecyclingListViewTest, ScrollToIndexAndReloadWithFewerCells) {
  list->ScrollToIndex(50);  // a header, 5 * (300 + 900) = 6000 from the top
  app.Step();
  EXPECT_NEAR(content->Rect().anchoredPosition.y, 6000, 0.5);
  EXPECT_EQ(*Shown().begin(), 50);
  list->ScrollToIndex(1000);  // clamped: the last cell at the bottom
  app.Step();
  EXPECT_NEAR(content->Rect().anchoredPosition.y, 12000 - 800, 0.5);
  EXPECT_TRUE(Shown().count(99));

  rows.count = 3;
  list->ReloadData();
  app.Step(90);  // the elastic bounds bring the short content back to the top
  EXPECT_EQ(Shown(), (std::set<int>{0, 1, 2}));
  EXPECT_NEAR(content->Rect().anchoredPosition.y, 0, 1);
  rows.fills.clear();
  list->RefreshVisibleCells();
  EXPECT_EQ(rows.fills.size(), 3u);
}

TEST_F(RecyclingListViewTest, UnknownTemplateFailsWithItsName) {
  try {
    list->CreateCell("nope");
    FAIL() << "expected a failure";
  } catch (const base::Failure& e) {
    EXPECT_EQ(std::string(e.what()), "Can not found template with id: nope");
  }
}

}  // namespace
}  // namespace engine::ui
