#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <vector>

#include "base/Log.h"
#include "engine/Application.h"
#include "engine/Canvas.h"
#include "engine/CanvasGroup.h"
#include "engine/Graphic.h"
#include "engine/Image.h"
#include "engine/Node.h"
#include "engine/RectMask.h"
#include "engine/Texture.h"

namespace {

using engine::Color;
using engine::Vec2;

// A busy 540 × 960 scene (a bilinear backdrop, pictures, a turned one, a translucent group, a mask)
// whose frames after a change are compared with the same frame drawn whole.
class FrameDamageTest : public ::testing::Test {
 protected:
  void SetUp() override {
    base::Log::SetStderr(false);
    canvas = engine::Node::Create("Canvas");
    canvas->AddComponent<engine::Canvas>();
    std::vector<Color> px(16 * 16);
    for (int y = 0; y < 16; ++y)
      for (int x = 0; x < 16; ++x) px[y * 16 + x] = Color(x / 15.0f, y / 15.0f, 0.5f, 1);
    auto backdrop = engine::Texture::FromColors(16, 16, px.data(), "backdrop");
    auto* bg = engine::Node::Create("Backdrop", canvas);
    bg->Rect().Stretch();
    bg->AddComponent<engine::Image>(engine::Sprite::Create(backdrop));
    std::vector<Color> spx(4 * 4);
    for (int i = 0; i < 16; ++i) spx[i] = Color((i % 3) / 2.0f, (i % 5) / 4.0f, 1, 0.4f + 0.6f * (i % 2));
    picture = engine::Sprite::Create(engine::Texture::FromColors(4, 4, spx.data(), "sprite"));
    sprite = Box("Sprite", canvas, {0, 0}, {200, 300}, {120, 90});
    sprite->AddComponent<engine::Image>(picture);
    ray = Box("Ray", canvas, {0.5f, 0.5f}, {0, 500}, {300, 60});
    ray->Rect().localRotation = 20;
    rayImage = ray->AddComponent<engine::Image>(picture, Color(1, 0.8f, 0.3f, 0.7f));
    group = Box("Group", canvas, {1, 1}, {-200, -200}, {300, 300})->AddComponent<engine::CanvasGroup>();
    group->alpha = 0.6f;
    Box("InGroup", group->Node(), {0.5f, 0.5f}, {0, 0}, {250, 250})->AddComponent<engine::SolidRect>(Color(1, 1, 1));
    auto* mask = Box("Mask", canvas, {0.5f, 0}, {0, 400}, {300, 200});
    mask->AddComponent<engine::RectMask>();
    inMask = Box("InMask", mask, {0.5f, 0.5f}, {0, 0}, {500, 100});
    inMask->AddComponent<engine::SolidRect>(Color(0, 0, 1, 0.8f));
    app.Step(2);
  }

  engine::Node* Box(const char* name, engine::Node* parent, Vec2 anchor, Vec2 pos, Vec2 size) {
    auto* n = engine::Node::Create(name, parent);
    n->Rect().SetAnchors(anchor, anchor);
    n->Rect().anchoredPosition = pos;
    n->Rect().sizeDelta = size;
    return n;
  }

  std::vector<std::uint8_t> Pixels() {
    std::vector<std::uint8_t> rgba;
    EXPECT_TRUE(app.GetWindow().ReadPixels(rgba));
    return rgba;
  }
  // The last frame's list drawn again from nothing.
  std::vector<std::uint8_t> WholeRedraw() {
    const engine::DrawList& list = app.LastDrawList();
    app.GetWindow().Render(app.Config().clearColor, list.Vertices().data(), list.Indices().data(),
                           list.Batches().data(), list.Batches().size(), platform::FrameDamage{});
    return Pixels();
  }
  static std::int64_t Area(const engine::IntRect& r) { return static_cast<std::int64_t>(r.width) * r.height; }

  engine::HeadlessApp app{540, 960};
  engine::Node* canvas = nullptr;
  std::shared_ptr<engine::Sprite> picture;
  engine::Node* sprite = nullptr;
  engine::Node* ray = nullptr;
  engine::Image* rayImage = nullptr;
  engine::CanvasGroup* group = nullptr;
  engine::Node* inMask = nullptr;
};

TEST_F(FrameDamageTest, AnUnchangedFrameRedrawsNothing) {
  app.Step();
  EXPECT_TRUE(app.LastDamage().Empty());
}

TEST_F(FrameDamageTest, AMovingSpriteRedrawsItsOldAndNewRectangles) {
  sprite->Rect().anchoredPosition = {200, 700};  // 60 px wide, 45 px high on this screen
  app.Step();
  const engine::FrameDamage& d = app.LastDamage();
  ASSERT_FALSE(d.Full());
  // Old: centre (100, 150) px from the bottom-left; new: (100, 350). Renderer space is y-down.
  const engine::IntRect was{70, 960 - 150 - 23, 60, 46}, now{70, 960 - 350 - 23, 60, 46};
  ASSERT_EQ(d.Rects().size(), 2u);
  std::int64_t area = 0;
  for (const auto& r : d.Rects()) {
    area += Area(r);
    const bool inWas =
        r.x >= was.x && r.y >= was.y && r.x + r.width <= was.x + was.width && r.y + r.height <= was.y + was.height;
    const bool inNow =
        r.x >= now.x && r.y >= now.y && r.x + r.width <= now.x + now.width && r.y + r.height <= now.y + now.height;
    EXPECT_TRUE(inWas || inNow) << r.x << "," << r.y << " " << r.width << "x" << r.height;
  }
  EXPECT_GE(area, 2 * 60 * 45);
  const auto partial = Pixels();
  EXPECT_EQ(partial, WholeRedraw());
}

TEST_F(FrameDamageTest, ChangedFramesEqualWholeRedraws) {
  const struct {
    const char* what;
    std::function<void()> change;
  } cases[] = {
      {"move",
       [&] {
         sprite->Rect().anchoredPosition += Vec2{13.3f, -7.7f};
       }},
      {"turn", [&] { ray->Rect().localRotation += 3.5f; }},
      {"fade", [&] { rayImage->color.a = 0.35f; }},
      {"tint", [&] { rayImage->color = Color(0.2f, 1, 0.4f, 0.9f); }},
      {"group alpha", [&] { group->alpha = 0.25f; }},
      {"hide", [&] { sprite->SetActive(false); }},
      {"show", [&] { sprite->SetActive(true); }},
      {"add",
       [&] {
         Box("New", canvas, {0, 1}, {100, -100}, {80, 80})->AddComponent<engine::Image>(picture);
       }},
      {"inside the mask",
       [&] {
         inMask->Rect().anchoredPosition += Vec2{40, 10};
       }},
      {"several at once",
       [&] {
         sprite->Rect().anchoredPosition += Vec2{-30, 50};
         ray->Rect().localRotation -= 11;
         group->alpha = 0.9f;
       }},
      {"texture pixels",
       [&] {
         auto& texture = *picture->GetTexture();
         texture.SetPixel(1, 2, Color(0, 1, 0, 1));
         texture.Apply();
       }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    c.change();
    app.Step();
    EXPECT_FALSE(app.LastDamage().Empty());
    const auto partial = Pixels();
    EXPECT_EQ(partial, WholeRedraw());
  }
}

// A popup's fade: a full-screen cover and a panel over the still scene, both fading. The scene's
// pixels are kept under the cover; every frame must still equal the frame drawn whole, the first of a
// fade, those after it, and one where something under the cover moved.
TEST_F(FrameDamageTest, AFadingCoverEqualsWholeRedraws) {
  auto* coverNode = Box("Cover", canvas, {0.5f, 0.5f}, {0, 0}, {0, 0});
  coverNode->Rect().Stretch();
  auto* cover = coverNode->AddComponent<engine::SolidRect>(Color(0.05f, 0.1f, 0.2f, 0.1f));
  auto* panel = Box("Panel", canvas, {0.5f, 0.5f}, {0, 0}, {400, 500})->AddComponent<engine::CanvasGroup>();
  panel->Node()->AddComponent<engine::Image>(picture);
  Box("Label", panel->Node(), {0.5f, 0.5f}, {0, 40}, {200, 50})->AddComponent<engine::SolidRect>(Color(1, 1, 0, 0.9f));
  const struct {
    const char* what;
    std::function<void()> change;
  } steps[] = {
      {"cover appears", [] {}},
      {"cover fades", [&] { cover->color.a = 0.3f; }},
      {"cover and panel fade",
       [&] {
         cover->color.a = 0.55f;
         panel->alpha = 0.4f;
       }},
      {"panel grows",
       [&] {
         panel->Node()->Rect().localScale = {1.1f, 1.1f};
       }},
      {"under the cover",
       [&] {
         cover->color.a = 0.6f;
         sprite->Rect().anchoredPosition += Vec2{25, 10};
       }},
      {"cover opaque", [&] { cover->color.a = 1; }},
      {"cover gone", [&] { cover->color.a = 0; }},
  };
  for (const auto& s : steps) {
    SCOPED_TRACE(s.what);
    s.change();
    app.Step();
    const auto keeping = Pixels();
    EXPECT_EQ(keeping, WholeRedraw()) << "the frame that keeps the pixels";
    // A whole redraw forgets what was kept: two frames, the second drawn from what the first kept.
    for (int frame = 0; frame < 2; ++frame) {
      cover->color.a = std::clamp(cover->color.a + 0.02f, 0.0f, 1.0f);
      app.Step();
    }
    const auto overKept = Pixels();
    EXPECT_EQ(overKept, WholeRedraw()) << "a frame over the kept pixels";
  }
}

TEST_F(FrameDamageTest, ATurningRayCostsItsOwnRectangle) {
  ray->Rect().localRotation += 2;
  app.Step();
  const engine::FrameDamage& d = app.LastDamage();
  ASSERT_FALSE(d.Full());
  std::int64_t area = 0;
  for (const auto& r : d.Rects()) area += Area(r);
  // The ray is 150 × 30 px; turned by 20 to 22 degrees, its old and new bounds lie within 155 × 85
  // px, a fortieth of the screen.
  EXPECT_GT(area, 0);
  EXPECT_LE(area, 155 * 85);
}

}  // namespace

// A row of sprites of one texture is one batch; a change anywhere in it (its middle, its end, a
// texture of its own splitting it) costs that sprite's rectangle alone and equals the whole redraw.
TEST_F(FrameDamageTest, AChangeInsideALongBatchCostsItsOwnRectangle) {
  auto other = engine::Sprite::Create(engine::Texture::White());
  std::vector<engine::Image*> row;
  for (int i = 0; i < 40; ++i) {
    auto* n = Box("Tile", canvas, {0, 0}, {30 + 25.0f * i, 1700}, {20, 20});
    row.push_back(n->AddComponent<engine::Image>(picture));
  }
  app.Step(2);
  ASSERT_TRUE(app.LastDamage().Empty());
  const struct {
    const char* what;
    int tile;
    std::function<void(engine::Image&)> change;
  } cases[] = {
      {"middle tinted", 17, [](engine::Image& im) { im.color = Color(1, 0, 0, 1); }},
      {"last moved", 39,
       [](engine::Image& im) {
         im.Node()->Rect().anchoredPosition += Vec2{0, -4};
       }},
      {"first faded", 0, [](engine::Image& im) { im.color.a = 0.5f; }},
      {"another texture", 25, [&](engine::Image& im) { im.sprite = other; }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    c.change(*row[c.tile]);
    app.Step();
    const engine::FrameDamage& d = app.LastDamage();
    ASSERT_FALSE(d.Full());
    ASSERT_EQ(d.Rects().size(), 1u);
    // 20 units are 10 px; the tile's centre is at (15 + 12.5 i, 960 - 850) px from the top-left.
    const engine::IntRect& r = d.Rects()[0];
    const float cx = 15 + 12.5f * c.tile;
    EXPECT_LE(r.width, 12);
    EXPECT_LE(r.x, cx - 4);
    EXPECT_GE(r.x + r.width, cx + 4);
    EXPECT_LE(r.height, 14);
    EXPECT_EQ(Pixels(), WholeRedraw());
  }
}
