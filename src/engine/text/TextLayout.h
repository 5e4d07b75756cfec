#pragma once
// Line layout of rich text in a rectangle: wrapping at spaces (characters when a word is too long),
// nine alignments, truncation or overflow, and best-fit size search. Pure arithmetic over glyph
// metrics, so it is tested with a fake font and reused by every label without allocating once its
// buffers have grown.
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "engine/text/RichText.h"

namespace engine::text {

enum class TextAnchor {
  UpperLeft,
  UpperCenter,
  UpperRight,
  MiddleLeft,
  MiddleCenter,
  MiddleRight,
  LowerLeft,
  LowerCenter,
  LowerRight,
};

enum class HorizontalWrap { Wrap, Overflow };
enum class VerticalOverflow { Truncate, Overflow };

// Metrics in pixels of one face at one pixel size.
struct FaceMetrics {
  float ascent = 0;   // above the baseline
  float descent = 0;  // below the baseline, positive
  float lineSkip = 0;
};

struct GlyphMetrics {
  float advance = 0;
  float minX = 0, maxX = 0, minY = 0, maxY = 0;  // ink box relative to the pen, y up
};

class GlyphMetricsSource {
 public:
  virtual ~GlyphMetricsSource() = default;
  virtual FaceMetrics Face(bool bold, int pixelSize) = 0;
  virtual GlyphMetrics Glyph(char32_t codepoint, bool bold, int pixelSize) = 0;
  virtual float Kerning(char32_t left, char32_t right, bool bold, int pixelSize) {
    (void)left, (void)right, (void)bold, (void)pixelSize;
    return 0;
  }
};

struct TextLayoutSettings {
  float fontSize = 32;          // layout units
  float pixelsPerUnit = 1;      // raster scale: glyphs are measured at fontSize * pixelsPerUnit pixels
  float width = 0, height = 0;  // the rectangle, layout units
  TextAnchor alignment = TextAnchor::UpperLeft;
  HorizontalWrap horizontal = HorizontalWrap::Wrap;
  VerticalOverflow vertical = VerticalOverflow::Truncate;
  float lineSpacing = 1;
  bool bestFit = false;
  float minSize = 10, maxSize = 40;  // best-fit bounds, layout units
};

// One placed glyph or sprite. Positions are layout units from the rectangle's top-left, y down.
struct LaidItem {
  char32_t codepoint = 0;
  int sprite = -1;  // >= 0: an inline sprite; box is (x, top, size, size)
  bool bold = false;
  int pixelSize = 0;  // raster size of the glyph
  float x = 0;        // pen position
  float baseline = 0;
  float size = 0;          // font size of the item, layout units
  std::uint32_t span = 0;  // index of the span it came from (its colour)
};

struct TextLayoutResult {
  std::vector<LaidItem> items;
  float contentWidth = 0;   // widest laid line
  float contentHeight = 0;  // height of the laid lines
  float fontSize = 0;       // size used (the best fit when searching)
  int lineCount = 0;
  bool truncated = false;  // lines were dropped to fit the height
};

class TextLayouter {
 public:
  // Lays the spans out into result, reusing its storage.
  void Layout(std::span<const RichSpan> spans, const TextLayoutSettings& settings, GlyphMetricsSource& font,
              TextLayoutResult& result);

  // Size of the text at fontSize without wrapping (width) and wrapped at width (height).
  float PreferredWidth(std::span<const RichSpan> spans, const TextLayoutSettings& settings, GlyphMetricsSource& font);
  float PreferredHeight(std::span<const RichSpan> spans, const TextLayoutSettings& settings, GlyphMetricsSource& font);

 private:
  struct Atom {
    char32_t codepoint;
    int sprite;
    bool bold;
    int pixelSize;
    float size;
    float advance;  // layout units, kerning with the previous atom included
    float ascent, descent, lineSkip;
    std::uint32_t span;
  };
  struct Line {
    size_t begin, end;  // atoms [begin, end) drawn on this line
    float width;        // without trailing spaces
    float ascent, descent, lineSkip;
  };

  void BuildAtoms(std::span<const RichSpan> spans, float fontSize, float ppu, GlyphMetricsSource& font);
  void BreakLines(float maxWidth, bool wrap, float fontSize, float ppu, GlyphMetricsSource& font);
  float LinesHeight(size_t count, float lineSpacing) const;

  std::vector<Atom> _atoms;
  std::vector<Line> _lines;
};

int PixelSizeFor(float size, float pixelsPerUnit);

}  // namespace engine::text
