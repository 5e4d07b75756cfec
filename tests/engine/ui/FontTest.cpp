#include "engine/text/Font.h"

#include <gtest/gtest.h>

#include <string>
#include <tuple>

#include "BuildInfo.h"

namespace engine::text {
namespace {

TEST(FontLibrary, RastersEachGlyphOnceAndPlacesInkAgainstTheBaseline) {
  FontLibrary& fonts = FontLibrary::Default();
  ASSERT_TRUE(fonts.Ok());
  const FaceMetrics face = fonts.Face(false, 40);
  EXPECT_GT(face.ascent, 25);
  EXPECT_GT(face.descent, 5);
  EXPECT_GE(face.lineSkip, face.ascent + face.descent - 1);

  const GlyphRaster a = fonts.Raster(U'A', false, 40);
  ASSERT_GE(a.page, 0);
  // A capital sits on the baseline and rises about the cap height above it.
  EXPECT_NEAR(a.offsetY + static_cast<float>(a.h), 0, 1.5);
  EXPECT_GT(a.h, 20);
  const GlyphRaster j = fonts.Raster(U'j', false, 40);
  EXPECT_GT(j.offsetY + static_cast<float>(j.h), 4);  // descends below the baseline

  const auto generation = fonts.Generation();
  const GlyphRaster again = fonts.Raster(U'A', false, 40);
  EXPECT_EQ(fonts.Generation(), generation);
  EXPECT_EQ(again.x, a.x);
  EXPECT_EQ(again.y, a.y);

  EXPECT_EQ(fonts.Raster(U' ', false, 40).page, -1);
  // Bold is a different face with wider glyphs.
  EXPECT_GT(fonts.Glyph(U'W', true, 40).advance, fonts.Glyph(U'W', false, 40).advance);
  // Pixels of the ink really landed on the page.
  const auto& rgba = fonts.Page(a.page)->Rgba();
  int inked = 0;
  for (int y = a.y; y < a.y + a.h; ++y) {
    for (int x = a.x; x < a.x + a.w; ++x)
      inked += rgba[(static_cast<size_t>(y) * FontLibrary::kPageSize + x) * 4 + 3] > 128;
  }
  EXPECT_GT(inked, 50);
}

// A page made ahead of need takes the glyphs exactly where a page made when the last one fills would:
// same places, same pixels.
TEST(FontLibrary, ASparePageMadeAheadChangesNoPlacement) {
  const std::string dir = tessel::build::kFontDir;
  FontLibrary plain(dir + "/DejaVuSans.ttf", dir + "/DejaVuSans-Bold.ttf");
  FontLibrary ahead(dir + "/DejaVuSans.ttf", dir + "/DejaVuSans-Bold.ttf");
  ASSERT_TRUE(plain.Ok());
  EXPECT_FALSE(ahead.NeedsSparePage());  // nothing to be ahead of before the first page
  const std::u32string big = U"ABCDEFGHIJKLMNOPQRSTUVWXYZ";
  for (char32_t cp : big) {
    if (ahead.NeedsSparePage()) ahead.PrepareSparePage();
    EXPECT_FALSE(ahead.NeedsSparePage());
    const GlyphRaster a = plain.Raster(cp, true, 300), b = ahead.Raster(cp, true, 300);
    EXPECT_EQ(std::tie(a.page, a.x, a.y, a.w, a.h), std::tie(b.page, b.x, b.y, b.w, b.h)) << static_cast<char>(cp);
  }
  ASSERT_GE(plain.PageCount(), 2);  // a page filled: the next came from the spare
  ASSERT_EQ(ahead.PageCount(), plain.PageCount());
  for (int i = 0; i < plain.PageCount(); ++i) EXPECT_EQ(ahead.Page(i)->Rgba(), plain.Page(i)->Rgba()) << i;
}

// Every page keeps an opaque white square in its bottom-right corner (plain quads are drawn from it),
// and glyphs filling the page, big ones down to small ones packing the last shelves, never cover it.
TEST(FontLibrary, FullPagesKeepTheirWhiteSpot) {
  const std::string dir = tessel::build::kFontDir;
  FontLibrary fonts(dir + "/DejaVuSans.ttf", dir + "/DejaVuSans-Bold.ttf");
  ASSERT_TRUE(fonts.Ok());
  const int spot = FontLibrary::kPageSize - FontLibrary::kWhiteSpot;
  // Smaller and smaller sizes until the first page is full to its last texels.
  for (int px = 160; px >= 8 && fonts.PageCount() < 2; --px) {
    for (char32_t cp = U'!'; cp <= U'~'; ++cp) {
      for (bool bold : {false, true}) {
        const GlyphRaster g = fonts.Raster(cp, bold, px);
        if (g.page < 0) continue;
        EXPECT_FALSE(g.x + g.w > spot - 1 && g.y + g.h > spot - 1) << px << " " << static_cast<char>(cp);
      }
    }
  }
  ASSERT_GE(fonts.PageCount(), 2);
  for (int i = 0; i < fonts.PageCount(); ++i) {
    const auto& rgba = fonts.Page(i)->Rgba();
    for (int y = spot; y < FontLibrary::kPageSize; ++y) {
      for (int x = spot; x < FontLibrary::kPageSize; ++x) {
        const std::uint8_t* p = &rgba[(static_cast<size_t>(y) * FontLibrary::kPageSize + x) * 4];
        EXPECT_EQ(std::tie(p[0], p[1], p[2], p[3]), std::make_tuple(255, 255, 255, 255)) << i << " " << x << "," << y;
      }
    }
  }
}

// A face warmed ahead measures as one opened when first asked for, and nothing is rasterised.
TEST(FontLibrary, AWarmedFaceMeasuresTheSameAndLeavesTheAtlasAlone) {
  const std::string dir = tessel::build::kFontDir;
  FontLibrary plain(dir + "/DejaVuSans.ttf", dir + "/DejaVuSans-Bold.ttf");
  FontLibrary warmed(dir + "/DejaVuSans.ttf", dir + "/DejaVuSans-Bold.ttf");
  const auto generation = warmed.Generation();
  for (int px : {31, 57}) warmed.WarmFace(true, px);
  EXPECT_EQ(warmed.Generation(), generation);
  EXPECT_EQ(warmed.PageCount(), 0);
  for (int px : {31, 57}) {
    const GlyphMetrics a = plain.Glyph(U'W', true, px), b = warmed.Glyph(U'W', true, px);
    EXPECT_EQ(std::tie(a.advance, a.minX, a.maxX), std::tie(b.advance, b.minX, b.maxX)) << px;
    EXPECT_EQ(plain.Kerning(U'A', U'V', true, px), warmed.Kerning(U'A', U'V', true, px)) << px;
  }
}

TEST(FontLibrary, MissingFontFilesStillMeasure) {
  FontLibrary broken("/nonexistent/a.ttf", "/nonexistent/b.ttf");
  EXPECT_FALSE(broken.Ok());
  EXPECT_GT(broken.Glyph(U'x', false, 20).advance, 0);
  EXPECT_EQ(broken.Raster(U'x', false, 20).page, -1);
}

}  // namespace
}  // namespace engine::text
