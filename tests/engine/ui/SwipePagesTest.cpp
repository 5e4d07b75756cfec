/*
 * Swipes across a three-page SwipePages and checks which page it settles on. Pages are 1080 units
 * wide, so page p rests with the content at x = -1080 * p. The current page and its change event
 * are checked right after a gesture, while the position is read only after further frames have let
 * the snap finish.
 */
#include "engine/ui/SwipePages.h"

#include <vector>

#include "UiFixture.h"
#include "engine/RectMask.h"

namespace engine::ui {
namespace {

// Three full-screen pages.
class SwipePagesTest : public testing::UiTest {
 protected:
  void SetUp() override {
    UiTest::SetUp();
    Node* root = Node::Create("MainScroll", canvas);
    root->Rect().Stretch();
    root->AddComponent<SolidRect>(Color(0, 0, 0, 1));
    root->AddComponent<RectMask>();
    content = Node::Create("Pages", root);
    for (const char* name : {"Normal", "Evo", "Extra"}) Node::Create(name, content)->AddComponent<SolidRect>();
    pages = root->AddComponent<SwipePages>();
    pages->content = content;
    pages->onPageChanged.AddListener([this](int p) { changes.push_back(p); });
    // The content and its three children are in place before Init, and the listener is added first
    // as well.
    pages->Init();
    app.Step();
  }
  float X() const { return content->Rect().anchoredPosition.x; }
  Node* content = nullptr;
  SwipePages* pages = nullptr;
  std::vector<int> changes;
};

TEST_F(SwipePagesTest, PagesSitSideBySide) {
  EXPECT_EQ(pages->PageCount(), 3);
  EXPECT_EQ(content->Child(1)->Rect().WorldRect(), engine::Rect(1080, 0, 1080, 1920));
  pages->SetPage(2, false);
  EXPECT_FLOAT_EQ(X(), -2160);
  EXPECT_EQ(content->Child(2)->Rect().WorldRect(), engine::Rect(0, 0, 1080, 1920));
  // Clamping leads to page 2, which is already current, so the list of changes below still holds a
  // single entry.
  pages->SetPage(7, false);  // clamped
  EXPECT_EQ(pages->CurrentPage(), 2);
  EXPECT_EQ(changes, std::vector<int>{2});
}

TEST_F(SwipePagesTest, SwipeFarEnoughChangesPageShortOneSnapsBack) {
  app.Drag({900, 960}, {400, 960}, 60);  // slow (500 units/s) but 500 of 1080
  EXPECT_EQ(pages->CurrentPage(), 1);
  EXPECT_EQ(changes, std::vector<int>{1});
  app.Step(30);
  EXPECT_FLOAT_EQ(X(), -1080);

  // 100 units in half a second is 200 units/s: too short and too slow to turn the page.
  app.Drag({500, 960}, {600, 960}, 30);  // slow and short: back to page 1
  EXPECT_EQ(pages->CurrentPage(), 1);
  app.Step(30);
  EXPECT_FLOAT_EQ(X(), -1080);

  // 180 units in 3 frames is 3600 units/s, so speed decides here although the distance is well
  // under the 500 of the first swipe.
  app.Drag({300, 960}, {480, 960}, 3);  // short but a fast flick: page 0
  EXPECT_EQ(pages->CurrentPage(), 0);
  app.Step(30);
  EXPECT_FLOAT_EQ(X(), 0);

  app.Drag({300, 960}, {900, 960}, 10);  // before the first page there is none
  EXPECT_EQ(pages->CurrentPage(), 0);
  app.Step(30);
  EXPECT_FLOAT_EQ(X(), 0);
  EXPECT_EQ(changes, (std::vector<int>{1, 0}));
}

TEST_F(SwipePagesTest, VerticalDragsAreNotSwipes) {
  // 20 units across against 700 up: the sideways part must not move the pages at all.
  app.Drag({540, 600}, {560, 1300}, 10);
  app.Step(30);
  EXPECT_EQ(pages->CurrentPage(), 0);
  EXPECT_FLOAT_EQ(X(), 0);
}

TEST_F(SwipePagesTest, AnimatedSetPageSnapsWithATween) {
  pages->SetPage(1, true);
  EXPECT_TRUE(pages->Snapping());
  // Three frames land in the middle of the tween, so x lies strictly between the two pages.
  app.Step(3);
  EXPECT_LT(X(), 0);
  EXPECT_GT(X(), -1080);
  app.Step(30);
  EXPECT_FLOAT_EQ(X(), -1080);
  EXPECT_FALSE(pages->Snapping());
}

}  // namespace
}  // namespace engine::ui
