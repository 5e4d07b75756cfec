#include "engine/ui/Text.h"

#include <algorithm>

#include "UiFixture.h"
#include "engine/CanvasGroup.h"
#include "engine/text/Font.h"

namespace engine::ui {
namespace {

struct LaidItemsCheck {
  std::size_t count;
  float firstX;
};

class TextTest : public testing::UiTest {
 protected:
  // Counts bright pixels of the last frame in a screen rectangle.
  int Bright(int x0, int y0, int x1, int y1) {
    int n = 0;
    for (int y = y0; y < y1; y += 2) {
      for (int x = x0; x < x1; x += 2) n += app.ReadPixel(x, y).r > 128;
    }
    return n;
  }
};

// Labels share the layout's working storage: one laid out after another still draws and reports its
// own text, and a label changed back draws as before.
TEST_F(TextTest, LabelsLaidOutInTurnKeepTheirOwnLayouts) {
  Node* bg = Node::Create("Background", canvas);
  bg->Rect().Stretch();
  bg->AddComponent<SolidRect>(Color(0, 0, 0, 1));
  auto* longer = Place("Long", 540, 1300, 1000, 200)->AddComponent<Text>("Tessel puzzles", 80, Color(1, 1, 1, 1));
  auto* shorter = Place("Short", 540, 600, 1000, 200)->AddComponent<Text>("ab", 80, Color(1, 1, 1, 1));
  longer->alignment = shorter->alignment = TextAnchor::MiddleLeft;
  app.Step();
  const int longInk = Bright(40, 1200, 1040, 1400), shortInk = Bright(40, 500, 1040, 700);
  EXPECT_GT(longInk, 2 * shortInk);
  EXPECT_EQ(longer->Layout().items.size(), 13u);  // the space is no item
  EXPECT_EQ(shorter->Layout().items.size(), 2u);
  EXPECT_EQ(longer->Layout().items.size(), 13u) << "the other label's layout in between";

  shorter->SetText("abc");
  app.Step();
  shorter->SetText("ab");
  app.Step();
  EXPECT_EQ(Bright(40, 1200, 1040, 1400), longInk);
  EXPECT_EQ(Bright(40, 500, 1040, 700), shortInk);
}

TEST_F(TextTest, DrawsWhereItsAlignmentPutsItAndReusesItsLayout) {
  Node* bg = Node::Create("Background", canvas);
  bg->Rect().Stretch();
  bg->AddComponent<SolidRect>(Color(0, 0, 0, 1));
  Node* n = Place("Label", 540, 960, 800, 400);
  auto* text = n->AddComponent<Text>("Tessel", 100, Color(1, 1, 1, 1));
  text->alignment = TextAnchor::UpperLeft;
  app.Step();
  // Upper-left of the 800 x 400 box that spans x 140..940, y 760..1160.
  EXPECT_GT(Bright(140, 1040, 540, 1160), 100);
  EXPECT_EQ(Bright(540, 760, 940, 1040), 0);

  text->alignment = TextAnchor::LowerRight;
  app.Step();
  EXPECT_EQ(Bright(140, 1040, 540, 1160), 0);
  EXPECT_GT(Bright(540, 760, 940, 880), 100);

  // Unchanged frames add no glyphs and keep the same layout.
  const auto generation = text::FontLibrary::Default().Generation();
  const LaidItemsCheck before{text->Layout().items.size(), text->Layout().items[0].x};
  app.Step(3);
  EXPECT_EQ(text::FontLibrary::Default().Generation(), generation);
  EXPECT_EQ(text->Layout().items.size(), before.count);
  EXPECT_FLOAT_EQ(text->Layout().items[0].x, before.firstX);
}

TEST_F(TextTest, BestFitShrinksLongTextAndPlainTextDropsTags) {
  Node* n = Place("Title", 540, 960, 300, 60);
  auto* text = n->AddComponent<Text>("A rather long title for a small box", 60);
  text->bestFit = true;
  text->minSize = 10;
  text->maxSize = 60;
  text->horizontalOverflow = HorizontalWrap::Overflow;
  EXPECT_LT(text->UsedFontSize(), 20);
  EXPECT_GE(text->UsedFontSize(), 10);
  EXPECT_LE(text->Layout().contentWidth, 300.01f);
  text->SetText("Hi");
  // Bounded by the 60-unit height (a line is taller than the size), not by the maximum.
  EXPECT_GT(text->UsedFontSize(), 40);
  EXPECT_LT(text->UsedFontSize(), 60);
  EXPECT_LE(text->Layout().contentHeight, 60.01f);
  EXPECT_EQ(text->PlainText(), "Hi");
  text->SetText("<b>12</b> <size=50%>x</size>");
  EXPECT_EQ(text->PlainText(), "12 x");
}

TEST_F(TextTest, InlineSpritesDrawFromTheLabelsSpriteList) {
  const std::uint8_t red[4] = {255, 0, 0, 255};
  auto sheet = Sprite::Create(Texture::FromRgba(1, 1, red, "heart"), {}, "heart");
  Node* n = Place("txt_hearts", 540, 960, 600, 200);
  auto* text = n->AddComponent<Text>("<sprite=0><sprite=4>", 100, Color(0, 0, 1, 1));
  text->sprites = {sheet};
  app.Step();
  // One 100-unit square from the label's left edge (x 240); the unknown index draws nothing.
  const Pixel inside = app.ReadPixel(290, 1000);
  EXPECT_EQ(inside.r, 255);
  EXPECT_EQ(inside.b, 0);
  EXPECT_EQ(app.ReadPixel(390, 1000).r, 0);
  // Swapping the picture redraws with the new one.
  const std::uint8_t green[4] = {0, 255, 0, 255};
  text->sprites[0] = Sprite::Create(Texture::FromRgba(1, 1, green, "leaf"), {}, "leaf");
  app.Step();
  EXPECT_EQ(app.ReadPixel(290, 1000).g, 255);
  EXPECT_EQ(app.ReadPixel(290, 1000).r, 0);
}

// Text in a half-faded group is as faint as a panel beside it, not faded twice.
TEST_F(TextTest, TextFadesWithItsGroupOnce) {
  Node* bg = Node::Create("Background", canvas);
  bg->Rect().Stretch();
  bg->AddComponent<SolidRect>(Color(0, 0, 0, 1));
  Node* group = Place("Group", 540, 960, 1080, 1920);
  group->AddComponent<CanvasGroup>()->alpha = 0.5f;
  Place("Panel", group, 540, 1500, 400, 200)->AddComponent<SolidRect>(Color(1, 1, 1, 1));
  Place("Label", group, 540, 700, 1000, 400)->AddComponent<Text>("MMMM", 300, Color(1, 1, 1, 1));
  app.Step();
  const int panel = app.ReadPixel(540, 1500).r;
  int brightest = 0;
  for (int y = 500; y < 900; ++y) {
    for (int x = 40; x < 1040; ++x) brightest = std::max(brightest, int(app.ReadPixel(x, y).r));
  }
  EXPECT_NEAR(panel, 128, 2);
  EXPECT_NEAR(brightest, panel, 2) << "the glyphs' solid insides";
}

}  // namespace
}  // namespace engine::ui
