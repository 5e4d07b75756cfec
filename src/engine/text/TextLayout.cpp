/*
 * Breaks styled spans into lines and places their glyphs and sprites in a rectangle. BuildAtoms
 * measures each character into _atoms, BreakLines groups those into _lines as index ranges, and
 * LinesHeight adds up the lines; the order matters, as each step reads what the one before left.
 * Glyphs are measured at whole pixel sizes and divided by pixels per unit, so widths and positions
 * come out in layout units. Every public call overwrites both buffers, so one layouter cannot
 * serve two threads at once.
 */
#include "engine/text/TextLayout.h"

#include <algorithm>
#include <cmath>

namespace engine::text {

namespace {
// Absorbs the rounding of summed advances, so text exactly as wide as its rectangle does not wrap.
constexpr float kEpsilon = 0.01f;

// The share of the free width that goes before the line; the default case covers the left column.
float AlignX(TextAnchor a) {
  switch (a) {
    case TextAnchor::UpperCenter:
    case TextAnchor::MiddleCenter:
    case TextAnchor::LowerCenter: return 0.5f;
    case TextAnchor::UpperRight:
    case TextAnchor::MiddleRight:
    case TextAnchor::LowerRight: return 1.0f;
    default: return 0.0f;
  }
}

float AlignY(TextAnchor a) {
  switch (a) {
    case TextAnchor::MiddleLeft:
    case TextAnchor::MiddleCenter:
    case TextAnchor::MiddleRight: return 0.5f;
    case TextAnchor::LowerLeft:
    case TextAnchor::LowerCenter:
    case TextAnchor::LowerRight: return 1.0f;
    default: return 0.0f;
  }
}
}  // namespace

// Rounds to the nearest whole pixel size but never below 1: 12.5 gives 13 and 0.2 gives 1.
int PixelSizeFor(float size, float pixelsPerUnit) {
  return std::max(1, static_cast<int>(std::lround(size * pixelsPerUnit)));
}

void TextLayouter::BuildAtoms(std::span<const RichSpan> spans, float fontSize, float ppu, GlyphMetricsSource& font) {
  _atoms.clear();
  const float inv = 1.0f / ppu;
  for (size_t si = 0; si < spans.size(); ++si) {
    const RichSpan& span = spans[si];
    // An absolute size ignores fontSize, so such a span keeps its size while best fit tries
    // others.
    const float size = span.absoluteSize > 0 ? span.absoluteSize : fontSize * span.sizeScale;
    const int px = PixelSizeFor(size, ppu);
    const FaceMetrics face = font.Face(span.bold, px);
    Atom base{};
    base.sprite = -1;
    base.bold = span.bold;
    base.pixelSize = px;
    base.size = size;
    base.ascent = face.ascent * inv;
    base.descent = face.descent * inv;
    base.lineSkip = face.lineSkip * inv;
    base.span = static_cast<std::uint32_t>(si);
    if (span.sprite >= 0) {
      Atom a = base;
      a.codepoint = 0xFFFC;
      a.sprite = span.sprite;
      // A sprite is as wide as its font size, while its line height still comes from the face, as
      // for text.
      a.advance = size;
      _atoms.push_back(a);
      continue;
    }
    // Restarts with each span and after a newline, so kerning pairs stay within one span and a
    // nonzero prev means the last atom is that glyph.
    char32_t prev = 0;
    for (char32_t cp : span.text) {
      Atom a = base;
      a.codepoint = cp;
      if (cp == U'\n') {
        a.advance = 0;
        prev = 0;
      } else {
        a.advance = font.Glyph(cp, span.bold, px).advance * inv;
        // Kerning moves this glyph towards the previous one: it shortens the previous advance.
        if (prev != 0) _atoms.back().advance += font.Kerning(prev, cp, span.bold, px) * inv;
        prev = cp;
      }
      _atoms.push_back(a);
    }
  }
}

void TextLayouter::BreakLines(float maxWidth, bool wrap, float fontSize, float ppu, GlyphMetricsSource& font) {
  _lines.clear();
  auto push = [&](size_t begin, size_t end) {
    Line line{begin, end, 0, 0, 0, 0};
    // Trailing spaces add no width, so centred and right-aligned lines are placed by their ink.
    // They still count towards the line's height.
    size_t inkEnd = end;
    while (inkEnd > begin && _atoms[inkEnd - 1].codepoint == U' ') --inkEnd;
    for (size_t k = begin; k < end; ++k) {
      const Atom& a = _atoms[k];
      if (k < inkEnd) line.width += a.advance;
      line.ascent = std::max(line.ascent, a.ascent);
      line.descent = std::max(line.descent, a.descent);
      line.lineSkip = std::max(line.lineSkip, a.lineSkip);
    }
    if (line.lineSkip == 0) {
      // An empty line is as tall as the label's own font.
      const FaceMetrics face = font.Face(false, PixelSizeFor(fontSize, ppu));
      line.ascent = face.ascent / ppu;
      line.descent = face.descent / ppu;
      line.lineSkip = face.lineSkip / ppu;
    }
    _lines.push_back(line);
  };

  size_t lineStart = 0;
  float width = 0;
  size_t lastSpace = SIZE_MAX;
  for (size_t i = 0; i < _atoms.size(); ++i) {
    const Atom& a = _atoms[i];
    if (a.codepoint == U'\n') {
      push(lineStart, i);
      lineStart = i + 1;
      width = 0;
      lastSpace = SIZE_MAX;
      continue;
    }
    // A line takes at least one atom, so a glyph wider than the rectangle gets its own line
    // instead of leaving an empty one. Spaces never cause a break; they may hang past the edge.
    if (wrap && a.codepoint != U' ' && i > lineStart && width + a.advance > maxWidth + kEpsilon) {
      if (lastSpace != SIZE_MAX) {
        push(lineStart, lastSpace);
        lineStart = lastSpace + 1;
        width = 0;
        // The atoms after the space move to the new line, so their width is summed again. The
        // space itself belongs to neither line.
        for (size_t k = lineStart; k < i; ++k) width += _atoms[k].advance;
      } else {
        push(lineStart, i);
        lineStart = i;
        width = 0;
      }
      lastSpace = SIZE_MAX;
    }
    if (a.codepoint == U' ') lastSpace = i;
    width += a.advance;
  }
  // Runs even with no atoms, so empty text still has one line, as does the end of a text after its
  // final newline.
  push(lineStart, _atoms.size());
}

float TextLayouter::LinesHeight(size_t count, float lineSpacing) const {
  float h = 0;
  for (size_t k = 0; k < count && k < _lines.size(); ++k) {
    h += k + 1 < count ? _lines[k].lineSkip * lineSpacing : _lines[k].lineSkip;
  }
  return h;
}

void TextLayouter::Layout(std::span<const RichSpan> spans, const TextLayoutSettings& s, GlyphMetricsSource& font,
                          TextLayoutResult& result) {
  const float ppu = s.pixelsPerUnit > 0 ? s.pixelsPerUnit : 1.0f;
  const bool wrap = s.horizontal == HorizontalWrap::Wrap;
  float size = s.fontSize;
  if (s.bestFit) {
    // Largest whole size in [min, max] whose lines fit the rectangle.
    int lo = static_cast<int>(std::ceil(std::max(1.0f, std::min(s.minSize, s.maxSize))));
    int hi = static_cast<int>(std::floor(std::max(s.minSize, s.maxSize)));
    int best = lo;
    // Binary search, which relies on larger sizes not fitting once a smaller one fails. From 10 to
    // 40 it tries 25, then 33 if that fits or 17 if not. When nothing fits, best stays at the
    // smallest size.
    while (lo <= hi) {
      const int mid = lo + (hi - lo) / 2;
      BuildAtoms(spans, static_cast<float>(mid), ppu, font);
      BreakLines(s.width, wrap, static_cast<float>(mid), ppu, font);
      bool fits = LinesHeight(_lines.size(), s.lineSpacing) <= s.height + kEpsilon;
      // Needed when wrapping is off, or when a single glyph is wider than the rectangle.
      for (const Line& line : _lines) fits = fits && line.width <= s.width + kEpsilon;
      if (fits) {
        best = mid;
        lo = mid + 1;
      } else {
        hi = mid - 1;
      }
    }
    size = static_cast<float>(best);
  }
  // The last size tried need not be the best one, so the buffers are built again.
  BuildAtoms(spans, size, ppu, font);
  BreakLines(s.width, wrap, size, ppu, font);

  size_t kept = _lines.size();
  result.truncated = false;
  // The first line is kept even when it alone is too tall.
  if (s.vertical == VerticalOverflow::Truncate) {
    while (kept > 1 && LinesHeight(kept, s.lineSpacing) > s.height + kEpsilon) --kept;
    result.truncated = kept < _lines.size();
  }
  result.items.clear();
  result.fontSize = size;
  result.lineCount = static_cast<int>(kept);
  result.contentHeight = LinesHeight(kept, s.lineSpacing);
  result.contentWidth = 0;
  for (size_t k = 0; k < kept; ++k) result.contentWidth = std::max(result.contentWidth, _lines[k].width);

  const float ax = AlignX(s.alignment);
  // A height of 100 with content of 60 starts at 0, 20 or 40. Taller content makes this negative,
  // so middle alignment spills equally at top and bottom.
  float top = (s.height - result.contentHeight) * AlignY(s.alignment);
  for (size_t k = 0; k < kept; ++k) {
    const Line& line = _lines[k];
    float x = (s.width - line.width) * ax;
    const float baseline = top + line.ascent;
    for (size_t i = line.begin; i < line.end; ++i) {
      const Atom& a = _atoms[i];
      // Blanks produce no item, but their advance still moves the pen below.
      if (a.codepoint != U' ' && a.codepoint != U'\n' && a.codepoint != U'\t') {
        LaidItem item;
        item.codepoint = a.codepoint;
        item.sprite = a.sprite;
        item.bold = a.bold;
        item.pixelSize = a.pixelSize;
        item.x = x;
        item.baseline = baseline;
        item.size = a.size;
        item.span = a.span;
        result.items.push_back(item);
      }
      x += a.advance;
    }
    top += line.lineSkip * s.lineSpacing;
  }
}

float TextLayouter::PreferredWidth(std::span<const RichSpan> spans, const TextLayoutSettings& s,
                                   GlyphMetricsSource& font) {
  const float ppu = s.pixelsPerUnit > 0 ? s.pixelsPerUnit : 1.0f;
  BuildAtoms(spans, s.fontSize, ppu, font);
  // The zero width is not looked at with wrapping off; only newlines split lines here.
  BreakLines(0, false, s.fontSize, ppu, font);
  float w = 0;
  for (const Line& line : _lines) w = std::max(w, line.width);
  return w;
}

float TextLayouter::PreferredHeight(std::span<const RichSpan> spans, const TextLayoutSettings& s,
                                    GlyphMetricsSource& font) {
  const float ppu = s.pixelsPerUnit > 0 ? s.pixelsPerUnit : 1.0f;
  BuildAtoms(spans, s.fontSize, ppu, font);
  // Measures at fontSize even when bestFit is set, and counts lines that Layout would truncate.
  BreakLines(s.width, s.horizontal == HorizontalWrap::Wrap, s.fontSize, ppu, font);
  return LinesHeight(_lines.size(), s.lineSpacing);
}

}  // namespace engine::text
