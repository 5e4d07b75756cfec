#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "base/Log.h"
#include "engine/Application.h"
#include "engine/Canvas.h"
#include "engine/CanvasGroup.h"
#include "engine/Graphic.h"
#include "engine/Image.h"
#include "engine/Node.h"
#include "engine/RectMask.h"
#include "platform/Screen.h"

namespace {

using engine::Color;
using engine::Pixel;
using engine::Vec2;

// A small scene on a 540 × 960 screen (half a pixel per layout unit), probed at known pixels.
class RenderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    base::Log::SetStderr(false);
    canvas = engine::Node::Create("Canvas");
    canvas->AddComponent<engine::Canvas>();
    auto* bg = engine::Node::Create("Background", canvas);
    bg->Rect().Stretch();
    bg->AddComponent<engine::SolidRect>(Color(1, 0, 0, 1));
  }

  // Both anchors are the same point, so the size is exact and the position is the distance from
  // that point to the pivot.
  engine::Node* Box(const char* name, engine::Node* parent, Vec2 anchor, Vec2 pivot, Vec2 pos, Vec2 size) {
    auto* n = engine::Node::Create(name, parent);
    n->Rect().SetAnchors(anchor, anchor);
    n->Rect().pivot = pivot;
    n->Rect().anchoredPosition = pos;
    n->Rect().sizeDelta = size;
    return n;
  }
  // Pixel at screen (x, y) from the bottom-left.
  Pixel At(int x, int y) { return app.ReadPixel(x, y); }
  // The tolerance absorbs rounding to 8 bits, such as 127.5 for a half-transparent white.
  static void ExpectColor(Pixel p, int r, int g, int b, const char* what, int tolerance = 2) {
    EXPECT_NEAR(p.r, r, tolerance) << what;
    EXPECT_NEAR(p.g, g, tolerance) << what;
    EXPECT_NEAR(p.b, b, tolerance) << what;
  }

  engine::HeadlessApp app{540, 960};
  engine::Node* canvas = nullptr;
};

TEST_F(RenderTest, SceneDrawsAtKnownPixels) {
  // A 2 × 2 generated texture, bottom row first: green, blue / white, black; drawn 200 units square
  // in the top-left corner with point sampling.
  const Color px[4] = {Color(0, 1, 0), Color(0, 0, 1), Color(1, 1, 1), Color(0, 0, 0)};
  auto tex = engine::Texture::FromColors(2, 2, px, "quad");
  tex->SetFilter(engine::FilterMode::Point);
  // 200 units are 100 pixels, so each texel covers 50 × 50 and the probes at 25 and 75 hit texel
  // centres.
  Box("Picture", canvas, {0, 1}, {0, 1}, {0, 0}, {200, 200})->AddComponent<engine::Image>(engine::Sprite::Create(tex));

  // The same picture turned a quarter counter-clockwise in the bottom-left corner.
  auto* turned = Box("Turned", canvas, {0, 0}, {0.5f, 0.5f}, {100, 100}, {200, 200});
  turned->Rect().localRotation = 90;
  turned->AddComponent<engine::Image>(engine::Sprite::Create(tex));

  // Half-transparent white through a canvas group over the red background.
  auto* faded = Box("Faded", canvas, {1, 1}, {1, 1}, {0, 0}, {200, 200});
  faded->AddComponent<engine::CanvasGroup>()->alpha = 0.5f;
  Box("White", faded, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {200, 200})->AddComponent<engine::SolidRect>(Color(1, 1, 1));

  // A 100-unit mask at the centre clipping a 400-unit blue child.
  auto* mask = Box("Mask", canvas, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {100, 100});
  // The mask leaves pixels 245 to 295 visible, while its child would reach from 170 to 370. The
  // probe at x 300 is therefore red only if clipping works.
  mask->AddComponent<engine::RectMask>();
  Box("Big", mask, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {400, 400})->AddComponent<engine::SolidRect>(Color(0, 0, 1));

  // A tall bar rotated a quarter turn lies flat.
  auto* bar = Box("Bar", canvas, {0.5f, 0}, {0.5f, 0.5f}, {0, 300}, {40, 400});
  // After the turn the bar covers x 170 to 370 and y 140 to 160. Unturned it would cover (270,
  // 170) and miss (360, 150), so the two probes tell the cases apart.
  bar->Rect().localRotation = 90;
  bar->AddComponent<engine::SolidRect>(Color(1, 1, 0));

  // Hidden nodes and inactive graphics draw nothing.
  auto* hidden = Box("Hidden", canvas, {1, 0}, {1, 0}, {0, 0}, {200, 200});
  hidden->AddComponent<engine::SolidRect>(Color(0, 1, 1));
  hidden->SetActive(false);

  app.Step();
  ExpectColor(At(25, 960 - 75), 0, 255, 0, "picture bottom-left texel");
  ExpectColor(At(75, 960 - 75), 0, 0, 255, "picture bottom-right texel");
  ExpectColor(At(25, 960 - 25), 255, 255, 255, "picture top-left texel");
  ExpectColor(At(75, 960 - 25), 0, 0, 0, "picture top-right texel");
  ExpectColor(At(110, 960 - 50), 255, 0, 0, "right of the picture");
  ExpectColor(At(75, 25), 0, 255, 0, "turned: green moved to the bottom-right");
  ExpectColor(At(75, 75), 0, 0, 255, "turned: blue to the top-right");
  ExpectColor(At(25, 25), 255, 255, 255, "turned: white to the bottom-left");
  ExpectColor(At(25, 75), 0, 0, 0, "turned: black to the top-left");
  // The group's alpha of 0.5 mixes white with red: red stays at 255, while green and blue come to
  // half of 255.
  ExpectColor(At(540 - 50, 960 - 50), 255, 128, 128, "white at half alpha over red");
  ExpectColor(At(270, 480), 0, 0, 255, "inside the mask");
  ExpectColor(At(270 + 30, 480), 255, 0, 0, "clipped outside the mask");
  ExpectColor(At(270 + 90, 150), 255, 255, 0, "rotated bar, along its length");
  ExpectColor(At(270, 150 + 20), 255, 0, 0, "rotated bar is only 20 px high");
  ExpectColor(At(540 - 50, 50), 255, 0, 0, "inactive node");
}

TEST_F(RenderTest, SlicedAndFilledImages) {
  // 3 × 3 texture with a one-pixel border: grey border, green centre.
  Color px[9];
  for (auto& c : px) c = Color(0.5f, 0.5f, 0.5f);
  px[4] = Color(0, 1, 0);
  auto tex = engine::Texture::FromColors(3, 3, px, "panel");
  tex->SetFilter(engine::FilterMode::Point);
  auto sprite =
      std::make_shared<engine::Sprite>(tex, engine::Rect(0, 0, 3, 3), engine::SpriteBorder{1, 1, 1, 1}, "panel");
  auto* sliced = Box("Sliced", canvas, {0, 0}, {0, 0}, {0, 0}, {400, 200});
  auto* image = sliced->AddComponent<engine::Image>(sprite);
  image->type = engine::Image::Type::Sliced;
  image->pixelsPerUnitMultiplier = 0.05f;  // borders of 20 units = 10 px

  auto* bar = Box("Bar", canvas, {1, 0}, {1, 0}, {0, 0}, {400, 100});
  auto* fill = bar->AddComponent<engine::Image>();
  fill->color = Color(0, 0, 1);
  fill->type = engine::Image::Type::Filled;
  fill->fillAmount = 0.25f;

  // A radial fill from the bottom, clockwise, a quarter: the bottom-left quadrant only.
  auto* dial = Box("Dial", canvas, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {200, 200});
  auto* radial = dial->AddComponent<engine::Image>(engine::Sprite::Create(tex));
  radial->color = Color(0, 0, 0);
  radial->type = engine::Image::Type::Filled;
  radial->fillMethod = engine::Image::FillMethod::Radial360;
  radial->fillAmount = 0.25f;

  app.Step();
  ExpectColor(At(270 - 25, 480 - 25), 0, 0, 0, "radial: bottom-left quadrant filled");
  ExpectColor(At(270 + 25, 480 - 25), 255, 0, 0, "radial: bottom-right empty");
  ExpectColor(At(270 - 25, 480 + 25), 255, 0, 0, "radial: top-left empty");
  ExpectColor(At(5, 50), 128, 128, 128, "left border, 10 px wide");
  ExpectColor(At(15, 50), 0, 255, 0, "centre stretched");
  ExpectColor(At(195, 95), 128, 128, 128, "top-right corner");
  ExpectColor(At(540 - 200 + 20, 25), 0, 0, 255, "filled part starts at the left");
  ExpectColor(At(540 - 200 + 60, 25), 255, 0, 0, "past a quarter: unfilled");
}

TEST_F(RenderTest, CaptureWritesThePngThatLoadsBack) {
  Box("Green", canvas, {0, 0}, {0, 0}, {0, 0}, {100, 100})->AddComponent<engine::SolidRect>(Color(0, 1, 0));
  app.Step();
  const auto path = std::filesystem::path(TESSEL_BINARY_DIR) / "engine_render_capture.png";
  // A file left by an earlier run must not be able to pass for this capture.
  std::filesystem::remove(path);
  ASSERT_TRUE(platform::Screen::Capture(path.string()));
  // Drops cached textures, so the load has to read the file.
  engine::Texture::ClearCache();
  auto loaded = engine::Texture::Load(path.string());
  ASSERT_NE(loaded, nullptr);
  EXPECT_EQ(loaded->Width(), 540);
  EXPECT_EQ(loaded->Height(), 960);
  const Color c = loaded->GetPixel(10, 10);  // bottom-left origin, as drawn
  EXPECT_NEAR(c.g, 1, 0.01f);
  EXPECT_NEAR(c.r, 0, 0.01f);
  // The green box ends at pixel 50, so this point shows the background.
  const Color r = loaded->GetPixel(300, 300);
  EXPECT_NEAR(r.r, 1, 0.01f);

  // The capture as a sprite, drawn with bilinear filtering, shows the same colours.
  engine::Texture::ClearCache();
  auto sprite = engine::Sprite::Load(path.string());
  ASSERT_NE(sprite, nullptr);
  EXPECT_EQ(sprite->Name(), "engine_render_capture");
  // The copy is drawn at half size in the top-right quarter, with its bottom-left corner at pixel
  // (270, 480). The green square shrinks from 50 to 25 pixels there, so a probe 5 pixels in stays
  // clear of its filtered edge.
  auto* again = Box("Again", canvas, {1, 1}, {1, 1}, {0, 0}, {540, 960});
  again->AddComponent<engine::Image>(sprite);
  app.Step();
  ExpectColor(At(540 - 270 + 5, 960 - 480 + 5), 0, 255, 0, "green corner of the copy");

  base::LogCapture capture;
  // A missing file gives a null texture and a log message, not an exception.
  EXPECT_EQ(engine::Texture::Load("/nonexistent/missing.png"), nullptr);
  EXPECT_TRUE(capture.Contains("[Texture] Can not load /nonexistent/missing.png"));
}

// A picture from a file is decoded when first drawn, lets go of its CPU pixels once the window holds
// them, still draws, and reads them back from the file when asked; one changed in memory keeps them.
TEST_F(RenderTest, FilePicturesDropTheirPixelsOnceUploaded) {
  Box("Green", canvas, {0, 0}, {0, 0}, {0, 0}, {100, 100})->AddComponent<engine::SolidRect>(Color(0, 1, 0));
  app.Step();
  const auto path = std::filesystem::path(TESSEL_BINARY_DIR) / "engine_render_dropped.png";
  ASSERT_TRUE(platform::Screen::Capture(path.string()));
  engine::Texture::ClearCache();
  auto texture = engine::Texture::Load(path.string());
  ASSERT_NE(texture, nullptr);
  EXPECT_EQ(texture->Width(), 540);  // from the file's header
  EXPECT_FALSE(texture->HasPixels()) << "not decoded before it is drawn";
  auto* shown = Box("Shown", canvas, {1, 1}, {1, 1}, {0, 0}, {540, 960});
  shown->AddComponent<engine::Image>(engine::Sprite::Create(texture));
  app.Step();
  EXPECT_FALSE(texture->HasPixels());
  ExpectColor(At(540 - 270 + 5, 960 - 480 + 5), 0, 255, 0, "drawn from the window's copy");
  EXPECT_NEAR(texture->GetPixel(10, 10).g, 1, 0.01f);
  EXPECT_NEAR(texture->GetPixel(300, 300).r, 1, 0.01f);

  // Changed in memory: the file no longer describes it, so the pixels stay after the next upload.
  texture->MutableRgba()[0] = 7;
  texture->Apply();
  app.Step();
  ASSERT_TRUE(texture->HasPixels());
  EXPECT_EQ(texture->Rgba()[0], 7);

  // A file whose header reads but whose pixels do not: transparent where drawn, and the log says why.
  std::ifstream in(path, std::ios::binary);
  std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  bytes.resize(200);
  const auto broken = std::filesystem::path(TESSEL_BINARY_DIR) / "engine_render_broken.png";
  std::ofstream(broken, std::ios::binary) << bytes;
  base::LogCapture capture;
  auto cut = engine::Texture::Load(broken.string());
  ASSERT_NE(cut, nullptr);
  EXPECT_EQ(cut->GetPixel(10, 10).a, 0);
  EXPECT_TRUE(capture.Contains("[Texture] Can not load"));
  std::filesystem::remove(path);
  std::filesystem::remove(broken);
}

// A backdrop over the whole screen stands in for the clear; once it covers less, the clear colour
// (black) shows again where it left, not the last frame's pixels.
TEST_F(RenderTest, TheClearIsSkippedOnlyUnderAFullScreenBackdrop) {
  app.Step();
  ExpectColor(At(10, 10), 255, 0, 0, "the red backdrop");
  engine::Node* bg = canvas->Find("Background");
  ASSERT_NE(bg, nullptr);
  bg->Rect().SetAnchors({0, 0}, {0.5f, 1});
  app.Step();
  ExpectColor(At(10, 10), 255, 0, 0, "the backdrop's half");
  ExpectColor(At(500, 10), 0, 0, 0, "cleared where it left");
  bg->GetComponent<engine::SolidRect>()->color = Color(0, 0, 1, 0.5f);
  bg->Rect().Stretch();
  app.Step();
  ExpectColor(At(500, 10), 0, 0, 128, "a translucent backdrop blends over the clear");
}

// Under an opaque quad over the whole screen nothing shows, and drawing starts there; what comes
// after it, in the same batch or later ones, still draws.
TEST_F(RenderTest, AFullScreenOpaqueQuadHidesOnlyWhatLiesUnderIt) {
  Box("Green", canvas, {0, 0}, {0, 0}, {0, 0}, {200, 200})->AddComponent<engine::SolidRect>(Color(0, 1, 0));
  Box("Cover", canvas, {0, 0}, {0, 0}, {0, 0}, {1080, 1920})->AddComponent<engine::SolidRect>(Color(0, 0, 1));
  Box("Yellow", canvas, {0, 0}, {0, 0}, {100, 0}, {200, 200})->AddComponent<engine::SolidRect>(Color(1, 1, 0));
  const Color px[1] = {Color(1, 1, 1)};
  Box("Picture", canvas, {1, 1}, {1, 1}, {0, 0}, {200, 200})
      ->AddComponent<engine::Image>(engine::Sprite::Create(engine::Texture::FromColors(1, 1, px, "white1")));
  app.Step();
  ExpectColor(At(20, 20), 0, 0, 255, "green hidden by the cover");
  ExpectColor(At(80, 20), 255, 255, 0, "yellow after it, same batch");
  ExpectColor(At(540 - 20, 960 - 20), 255, 255, 255, "a picture after it, another batch");
  ExpectColor(At(300, 500), 0, 0, 255, "the cover");
}

// A texture changed in a region uploads that region; several regions before a draw all arrive.
TEST_F(RenderTest, ChangedRegionsOfATextureReachTheScreen) {
  Color px[16];
  for (auto& c : px) c = Color(0, 0, 0);
  auto tex = engine::Texture::FromColors(4, 4, px, "grid");
  tex->SetFilter(engine::FilterMode::Point);
  Box("Grid", canvas, {0, 1}, {0, 1}, {0, 0}, {400, 400})->AddComponent<engine::Image>(engine::Sprite::Create(tex));
  app.Step();
  ExpectColor(At(175, 960 - 25), 0, 0, 0, "before");
  auto set = [&](int x, int y, std::uint8_t r, std::uint8_t g, std::uint8_t b) {  // top row first
    std::uint8_t* p = tex->MutableRgba().data() + (static_cast<std::size_t>(y) * 4 + x) * 4;
    p[0] = r, p[1] = g, p[2] = b;
  };
  set(3, 0, 255, 0, 0);
  tex->ApplyRegion(3, 0, 1, 1);
  set(0, 3, 0, 255, 0);
  tex->ApplyRegion(0, 3, 1, 1);
  app.Step();
  ExpectColor(At(175, 960 - 25), 255, 0, 0, "top-right texel");
  ExpectColor(At(25, 960 - 175), 0, 255, 0, "bottom-left texel");
  ExpectColor(At(75, 960 - 75), 0, 0, 0, "unchanged texel");
  set(1, 1, 0, 0, 255);
  tex->Apply();  // all of it
  app.Step();
  ExpectColor(At(75, 960 - 75), 0, 0, 255, "after a full apply");
  ExpectColor(At(175, 960 - 25), 255, 0, 0, "kept");
}

// A large picture turned (the result view's halo) samples, at every pixel, the texel under that
// pixel's centre, and shows changes made to it afterwards.
TEST_F(RenderTest, ATurnedLargePictureSamplesTheTexelUnderEachPixel) {
  constexpr int kSide = 512;
  std::vector<Color> black(static_cast<std::size_t>(kSide) * kSide, Color(0, 0, 0));
  auto tex = engine::Texture::FromColors(kSide, kSide, black.data(), "coordinates");
  tex->SetFilter(engine::FilterMode::Point);
  // Each texel names its column and row: low bytes in red and green, high bits in blue.
  std::uint8_t* rgba = tex->MutableRgba().data();
  for (int y = 0; y < kSide; ++y)
    for (int x = 0; x < kSide; ++x) {
      std::uint8_t* p = rgba + (static_cast<std::size_t>(y) * kSide + x) * 4;
      p[0] = static_cast<std::uint8_t>(x & 255);
      p[1] = static_cast<std::uint8_t>(y & 255);
      p[2] = static_cast<std::uint8_t>(((x >> 8) << 7) | ((y >> 8) << 6));
    }
  tex->Apply();
  constexpr float kTurn = 30;
  auto* turned = Box("Turned", canvas, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {400, 400});  // 200 px square
  turned->Rect().localRotation = kTurn;
  turned->AddComponent<engine::Image>(engine::Sprite::Create(tex));
  app.Step();
  const float c = std::cos(kTurn * 3.14159265f / 180), s = std::sin(kTurn * 3.14159265f / 180);
  for (int dy = -70; dy <= 70; dy += 35)
    for (int dx = -70; dx <= 70; dx += 35) {
      const int x = 270 + dx, y = 480 + dy;
      // The pixel centre back in the picture's own frame, from its bottom-left, then in texels.
      const float px = x + 0.5f - 270, py = y + 0.5f - 480;
      const float lx = c * px + s * py + 100, ly = -s * px + c * py + 100;
      const float tx = lx / 200 * kSide, ty = (200 - ly) / 200 * kSide;
      const Pixel p = At(x, y);
      const int gotX = p.r | ((p.b >> 7) << 8), gotY = p.g | (((p.b >> 6) & 1) << 8);
      EXPECT_NEAR(gotX, tx, 1.5) << "column at " << dx << "," << dy;
      EXPECT_NEAR(gotY, ty, 1.5) << "row at " << dx << "," << dy;
    }
  for (int i = 0; i < kSide * kSide; ++i) {
    rgba[i * 4] = 0;
    rgba[i * 4 + 1] = 255;
    rgba[i * 4 + 2] = 0;
  }
  tex->Apply();
  app.Step();
  ExpectColor(At(270, 480), 0, 255, 0, "after the picture changed");
  ExpectColor(At(300, 450), 0, 255, 0, "after the picture changed, off centre");
}

// A turned picture in one colour (the halo, a comet) is tinted and blended like any other, large
// pictures (kept in tiles) and small ones alike: clear texels leave the pixels under them.
TEST_F(RenderTest, ATurnedTintedPictureBlendsItsTexelsOverWhatIsUnder) {
  for (const int side : {300, 32}) {
    SCOPED_TRACE(side);
    // Left half one colour, right half clear.
    std::vector<Color> px(static_cast<std::size_t>(side) * side);
    for (int y = 0; y < side; ++y)
      for (int x = 0; x < side; ++x)
        px[static_cast<std::size_t>(y) * side + x] =
            x < side / 2 ? Color(200 / 255.0f, 100 / 255.0f, 50 / 255.0f, 1) : Color(0, 0, 0, 0);
    auto* turned = Box("Turned", canvas, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {400, 400});  // 200 px square
    turned->Rect().localRotation = 30;
    turned->AddComponent<engine::Image>(
        engine::Sprite::Create(engine::Texture::FromColors(side, side, px.data(), "half")), Color(1, 0.5f, 1, 0.5f));
    app.Step();
    // 50 px left and right of the centre in the picture's own frame, turned 30 degrees.
    // Tinted (200, 50, 50) at alpha 128 over the red backdrop.
    ExpectColor(At(227, 455), 227, 25, 25, "the coloured half", 1);
    ExpectColor(At(313, 505), 255, 0, 0, "the clear half", 0);
    engine::Destroy(turned);
    app.Step();
  }
}

// A picture loaded from a file outlives its last user, so a scene opened again finds it decoded;
// the oldest go once the kept pictures pass their budget (16 MB).
TEST_F(RenderTest, LoadedPicturesAreKeptForReuseWithinABudget) {
  app.Step();
  const auto dir = std::filesystem::path(TESSEL_BINARY_DIR) / "engine_render_kept";
  std::filesystem::create_directories(dir);
  std::vector<std::string> paths;
  for (int i = 0; i < 9; ++i) {  // 540 x 960 x 4 bytes each, about 2 MB
    paths.push_back((dir / ("shot" + std::to_string(i) + ".png")).string());
    ASSERT_TRUE(platform::Screen::Capture(paths.back()));
  }
  engine::Texture::ClearCache();
  std::vector<std::weak_ptr<engine::Texture>> loaded;
  for (int i = 0; i < 8; ++i) loaded.push_back(engine::Texture::Load(paths[i]));
  for (int i = 0; i < 8; ++i) EXPECT_FALSE(loaded[i].expired()) << "kept after its only user let go: " << i;
  engine::Texture* const firstRaw = loaded[0].lock().get();
  EXPECT_EQ(engine::Texture::Load(paths[0]).get(), firstRaw) << "a load of a kept picture reuses it";
  // Used again, the first is now the most recent: the ninth pushes out the second instead.
  ASSERT_NE(engine::Texture::Load(paths[8]), nullptr);
  EXPECT_TRUE(loaded[1].expired());
  EXPECT_FALSE(loaded[0].expired());
  EXPECT_FALSE(loaded[2].expired());
  const std::weak_ptr<engine::Texture> first = loaded[0];
  engine::Texture::ClearCache();
  EXPECT_TRUE(first.expired());
}

}  // namespace

namespace {
// Source-over on bytes, rounded: out = (src * a + dst * (255 - a)) / 255.
int Over(int src, int dst, int a) { return (src * a + dst * (255 - a) + 127) / 255; }
}  // namespace

// Translucent fills (popup covers) blend exactly, whatever the alpha, also over an earlier blend.
TEST_F(RenderTest, TranslucentFillsBlendExactly) {
  const int alphas[] = {1, 64, 113, 128, 200, 254};
  for (int i = 0; i < 6; ++i) {
    auto* a = Box("A", canvas, {0, 0}, {0, 0}, {i * 160.0f, 0}, {160, 400});
    a->AddComponent<engine::SolidRect>(Color(30 / 255.0f, 200 / 255.0f, 90 / 255.0f, alphas[i] / 255.0f));
    auto* b = Box("B", canvas, {0, 0}, {0, 0}, {i * 160.0f, 200}, {160, 400});
    b->AddComponent<engine::SolidRect>(Color(250 / 255.0f, 10 / 255.0f, 140 / 255.0f, alphas[5 - i] / 255.0f));
  }
  app.Step();
  for (int i = 0; i < 6; ++i) {
    SCOPED_TRACE(alphas[i]);
    const int a = alphas[i], b = alphas[5 - i];
    const Pixel once = At(i * 80 + 40, 50);
    EXPECT_EQ(once.r, Over(30, 255, a));
    EXPECT_EQ(once.g, Over(200, 0, a));
    EXPECT_EQ(once.b, Over(90, 0, a));
    const Pixel twice = At(i * 80 + 40, 150);
    EXPECT_EQ(twice.r, Over(250, Over(30, 255, a), b));
    EXPECT_EQ(twice.g, Over(10, Over(200, 0, a), b));
    EXPECT_EQ(twice.b, Over(140, Over(90, 0, a), b));
  }
}

// Pictures with translucent texels blend exactly, tinted or not, whatever the texel's alpha (none,
// full and between), across a row longer than the blender's four-pixel steps.
TEST_F(RenderTest, TranslucentPicturesBlendExactly) {
  constexpr int kTexels = 23;
  const int alphas[] = {0, 1, 64, 113, 128, 200, 254, 255};
  std::vector<Color> colors(kTexels);
  auto texel = [&](int i) {
    return std::array<int, 4>{(i * 37) % 256, (i * 91 + 13) % 256, 255 - (i * 11) % 256, alphas[i % 8]};
  };
  for (int i = 0; i < kTexels; ++i) {
    const auto t = texel(i);
    colors[i] = Color(t[0] / 255.0f, t[1] / 255.0f, t[2] / 255.0f, t[3] / 255.0f);
  }
  auto tex = engine::Texture::FromColors(kTexels, 1, colors.data(), "translucent");
  tex->SetFilter(engine::FilterMode::Point);
  // One texel per pixel: 23 × 10 pixels, plain at the bottom and tinted above.
  auto* plain = Box("Plain", canvas, {0, 0}, {0, 0}, {0, 0}, {2 * kTexels, 20});
  plain->AddComponent<engine::Image>(engine::Sprite::Create(tex));
  auto* tinted = Box("Tinted", canvas, {0, 0}, {0, 0}, {0, 40}, {2 * kTexels, 20});
  const int tint[] = {204, 51, 255, 153};
  tinted->AddComponent<engine::Image>(engine::Sprite::Create(tex))->color =
      Color(tint[0] / 255.0f, tint[1] / 255.0f, tint[2] / 255.0f, tint[3] / 255.0f);
  app.Step();
  auto times = [](int a, int b) { return (a * b + 127) / 255; };
  const int red[] = {255, 0, 0};
  for (int i = 0; i < kTexels; ++i) {
    SCOPED_TRACE(i);
    const auto t = texel(i);
    const Pixel p = At(i, 5), q = At(i, 25);
    const std::uint8_t got[2][3] = {{p.r, p.g, p.b}, {q.r, q.g, q.b}};
    for (int c = 0; c < 3; ++c) {
      EXPECT_EQ(got[0][c], Over(t[c], red[c], t[3])) << "plain, channel " << c;
      EXPECT_EQ(got[1][c], Over(times(t[c], tint[c]), red[c], times(t[3], tint[3]))) << "tinted, channel " << c;
    }
  }
}

// A smoothly filtered picture stretched far past its size: a flat middle (a panel's) fills flat,
// a gradient still interpolates.
TEST_F(RenderTest, StretchedLinearPicturesKeepTheirShading) {
  Color flat[16], ramp[2] = {Color(0, 0, 0), Color(1, 1, 1)};
  for (auto& c : flat) c = Color(0.2f, 0.6f, 1.0f);
  auto flatTex = engine::Texture::FromColors(4, 4, flat, "flat");
  auto rampTex = engine::Texture::FromColors(2, 1, ramp, "ramp");
  flatTex->SetFilter(engine::FilterMode::Bilinear);
  rampTex->SetFilter(engine::FilterMode::Bilinear);
  auto* panel = Box("Panel", canvas, {0, 0}, {0, 0}, {0, 0}, {800, 600});
  panel->AddComponent<engine::Image>(engine::Sprite::Create(flatTex))->color = Color(1, 1, 1, 0.5f);
  auto* bar = Box("Ramp", canvas, {0, 1}, {0, 1}, {0, 0}, {1000, 100});
  bar->AddComponent<engine::Image>(engine::Sprite::Create(rampTex));
  app.Step();
  const Pixel p = At(200, 150);
  EXPECT_EQ(p.r, Over(51, 255, 128));
  EXPECT_EQ(p.g, Over(153, 0, 128));
  EXPECT_EQ(p.b, Over(255, 0, 128));
  const int left = At(125, 935).r, middle = At(250, 935).r, right = At(375, 935).r;
  EXPECT_LT(left, middle);
  EXPECT_LT(middle, right);
  EXPECT_GT(middle, 60);
  EXPECT_LT(middle, 195);
}

// Nothing under a fully transparent group reaches the draw list (so an animation hidden there does
// not keep an idle window drawing), except a child whose group ignores its parents.
TEST_F(RenderTest, AFullyTransparentGroupDrawsNothingButAChildThatIgnoresIt) {
  app.Step();
  const std::size_t base = app.LastDrawList().QuadCount();
  auto* hidden = Box("Hidden", canvas, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {200, 200});
  auto* group = hidden->AddComponent<engine::CanvasGroup>();
  group->alpha = 0;
  hidden->AddComponent<engine::SolidRect>(Color(0, 0, 1));
  auto* spinner = Box("Spinner", hidden, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {50, 50});
  spinner->AddComponent<engine::SolidRect>(Color(0, 1, 0));
  app.Step();
  EXPECT_EQ(app.LastDrawList().QuadCount(), base);
  ExpectColor(At(270, 480), 255, 0, 0, "the background shows through");

  auto* own = Box("Own", hidden, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {20, 20});
  own->AddComponent<engine::CanvasGroup>()->ignoreParentGroups = true;
  own->AddComponent<engine::SolidRect>(Color(0, 0, 0));
  app.Step();
  EXPECT_EQ(app.LastDrawList().QuadCount(), base + 1);
  ExpectColor(At(270, 480), 0, 0, 0, "a group of its own");

  group->alpha = 0.5f;
  app.Step();
  EXPECT_EQ(app.LastDrawList().QuadCount(), base + 3);
}
