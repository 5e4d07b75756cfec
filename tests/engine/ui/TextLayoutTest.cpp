#include "engine/text/TextLayout.h"

#include <gtest/gtest.h>

namespace engine::text {
namespace {

// Monospace fake: every glyph advances half its pixel size; bold glyphs a little more.
class FakeFont : public GlyphMetricsSource {
 public:
  FaceMetrics Face(bool, int px) override {
    return {0.8f * static_cast<float>(px), 0.2f * static_cast<float>(px), static_cast<float>(px)};
  }
  GlyphMetrics Glyph(char32_t, bool bold, int px) override {
    GlyphMetrics m;
    m.advance = static_cast<float>(px) * (bold ? 0.75f : 0.5f);
    return m;
  }
};

struct Laid {
  TextLayoutResult result;
  std::u32string Line(int index) const {  // the glyphs sharing the index-th distinct baseline
    std::u32string out;
    float baseline = -1;
    int line = -1;
    for (const LaidItem& item : result.items) {
      if (item.baseline != baseline) {
        baseline = item.baseline;
        ++line;
      }
      if (line == index) out.push_back(item.codepoint);
    }
    return out;
  }
};

Laid Layout(const char* markup, TextLayoutSettings s) {
  FakeFont font;
  TextLayouter layouter;
  Laid laid;
  layouter.Layout(ParseRichText(markup), s, font, laid.result);
  return laid;
}

TextLayoutSettings Box(float w, float h, float size = 10) {
  TextLayoutSettings s;
  s.width = w;
  s.height = h;
  s.fontSize = size;
  return s;
}

TEST(TextLayout, WrapsAtSpacesAndBreaksLongWords) {
  // 5 units per glyph: 50 units hold 10 glyphs, 40 only 8.
  Laid a = Layout("the quick brown fox", Box(50, 100));
  EXPECT_EQ(a.result.lineCount, 2);
  EXPECT_EQ(a.Line(0), U"thequick");
  EXPECT_EQ(a.Line(1), U"brownfox");
  Laid narrow = Layout("the quick brown fox", Box(40, 100));
  EXPECT_EQ(narrow.result.lineCount, 4);

  Laid b = Layout("abcdefghijkl", Box(40, 100));
  EXPECT_EQ(b.result.lineCount, 2);
  EXPECT_EQ(b.Line(0), U"abcdefgh");
  EXPECT_EQ(b.Line(1), U"ijkl");

  Laid c = Layout("one\n\ntwo", Box(400, 100));
  EXPECT_EQ(c.result.lineCount, 3);
  EXPECT_FLOAT_EQ(c.result.contentHeight, 30);

  TextLayoutSettings overflow = Box(40, 100);
  overflow.horizontal = HorizontalWrap::Overflow;
  Laid d = Layout("the quick brown fox", overflow);
  EXPECT_EQ(d.result.lineCount, 1);
  EXPECT_FLOAT_EQ(d.result.contentWidth, 95);
}

TEST(TextLayout, NineAlignmentsPlaceTheBlock) {
  // "ab" is 10 x 10 in a 100 x 50 box. Expected pen x of 'a' and the line's top.
  struct Case {
    TextAnchor anchor;
    float x, top;
  };
  const Case cases[] = {
      {TextAnchor::UpperLeft, 0, 0},   {TextAnchor::UpperCenter, 45, 0},   {TextAnchor::UpperRight, 90, 0},
      {TextAnchor::MiddleLeft, 0, 20}, {TextAnchor::MiddleCenter, 45, 20}, {TextAnchor::MiddleRight, 90, 20},
      {TextAnchor::LowerLeft, 0, 40},  {TextAnchor::LowerCenter, 45, 40},  {TextAnchor::LowerRight, 90, 40},
  };
  for (const Case& c : cases) {
    TextLayoutSettings s = Box(100, 50);
    s.alignment = c.anchor;
    Laid l = Layout("ab", s);
    ASSERT_EQ(l.result.items.size(), 2u);
    EXPECT_FLOAT_EQ(l.result.items[0].x, c.x) << static_cast<int>(c.anchor);
    EXPECT_FLOAT_EQ(l.result.items[0].baseline, c.top + 8) << static_cast<int>(c.anchor);
  }
  // Trailing spaces do not push right-aligned text left.
  TextLayoutSettings s = Box(100, 50);
  s.alignment = TextAnchor::UpperRight;
  EXPECT_FLOAT_EQ(Layout("ab   ", s).result.items[0].x, 90);
}

TEST(TextLayout, TruncatesLinesThatDoNotFitButKeepsTheFirst) {
  Laid a = Layout("aaaa bbbb cccc", Box(20, 25));
  EXPECT_EQ(a.result.lineCount, 2);
  EXPECT_TRUE(a.result.truncated);
  EXPECT_EQ(a.Line(1), U"bbbb");

  Laid tiny = Layout("aaaa bbbb", Box(20, 3));
  EXPECT_EQ(tiny.result.lineCount, 1);

  TextLayoutSettings s = Box(20, 25);
  s.vertical = VerticalOverflow::Overflow;
  s.alignment = TextAnchor::LowerLeft;
  Laid over = Layout("aaaa bbbb cccc", s);
  EXPECT_EQ(over.result.lineCount, 3);
  EXPECT_FALSE(over.result.truncated);
  // Bottom-aligned overflow grows upwards: the first line starts above the box.
  EXPECT_FLOAT_EQ(over.result.items[0].baseline, 25 - 30 + 8);
}

TEST(TextLayout, BestFitPicksTheLargestSizeThatFits) {
  TextLayoutSettings s = Box(100, 20);
  s.bestFit = true;
  s.minSize = 4;
  s.maxSize = 40;
  // 10 glyphs at 0.5 * size wide: 100 units allow size 20, height 20 allows 20 too.
  EXPECT_FLOAT_EQ(Layout("abcdefghij", s).result.fontSize, 20);
  // Twice the text: wrapping into two lines of height size needs size <= 10... or one line at 10.
  EXPECT_FLOAT_EQ(Layout("abcdefghij abcdefghij", s).result.fontSize, 10);
  // Nothing fits: the minimum is used.
  s.height = 1;
  EXPECT_FLOAT_EQ(Layout("abc", s).result.fontSize, 4);
  // Best fit never exceeds its maximum.
  s.height = 1000;
  s.width = 1000;
  EXPECT_FLOAT_EQ(Layout("a", s).result.fontSize, 40);
}

TEST(TextLayout, RichSizesBoldAndSpritesShareALine) {
  Laid l = Layout("a<size=200%>b</size><b>c</b><sprite=2>", Box(200, 100, 10));
  ASSERT_EQ(l.result.items.size(), 4u);
  const auto& items = l.result.items;
  EXPECT_FLOAT_EQ(items[0].x, 0);
  EXPECT_FLOAT_EQ(items[1].x, 5);  // after an ordinary 'a'
  EXPECT_EQ(items[1].pixelSize, 20);
  EXPECT_FLOAT_EQ(items[2].x, 15);  // after a double-size 'b'
  EXPECT_TRUE(items[2].bold);
  EXPECT_EQ(items[3].sprite, 2);
  EXPECT_FLOAT_EQ(items[3].x, 22.5f);  // after a bold 'c'
  EXPECT_FLOAT_EQ(items[3].size, 10);
  // One baseline: the tallest item's ascent.
  for (const LaidItem& item : items) EXPECT_FLOAT_EQ(item.baseline, 16);
  EXPECT_FLOAT_EQ(l.result.contentHeight, 20);
}

TEST(TextLayout, RasterScaleKeepsLayoutUnits) {
  // At 3 pixels per unit glyphs are measured at 30 px yet placed in layout units.
  TextLayoutSettings s = Box(100, 50);
  s.pixelsPerUnit = 3;
  Laid l = Layout("ab", s);
  ASSERT_EQ(l.result.items.size(), 2u);
  EXPECT_EQ(l.result.items[0].pixelSize, 30);
  EXPECT_FLOAT_EQ(l.result.items[1].x, 5);
}

TEST(TextLayout, KerningPullsTheSecondGlyphCloser) {
  struct KerningFont : FakeFont {
    float Kerning(char32_t l, char32_t r, bool, int) override { return l == U'T' && r == U'e' ? -2.0f : 0.0f; }
  } font;
  TextLayouter layouter;
  TextLayoutResult result;
  layouter.Layout(ParseRichText("Tes"), Box(100, 20), font, result);
  ASSERT_EQ(result.items.size(), 3u);
  EXPECT_FLOAT_EQ(result.items[1].x, 3);  // 5 - 2
  EXPECT_FLOAT_EQ(result.items[2].x, 8);  // 'e' keeps its own advance
}

TEST(TextLayout, PreferredSizes) {
  FakeFont font;
  TextLayouter layouter;
  auto spans = ParseRichText("aaaa bbbb");
  TextLayoutSettings s = Box(20, 0);
  EXPECT_FLOAT_EQ(layouter.PreferredWidth(spans, s, font), 45);
  EXPECT_FLOAT_EQ(layouter.PreferredHeight(spans, s, font), 20);
}

}  // namespace
}  // namespace engine::text
