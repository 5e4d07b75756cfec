/*
 * Draws a label from cached quads, rebuilding them only when a key of its inputs changes. Parse
 * turns the string into spans, Refresh lays the spans out and resolves each item to a textured
 * quad, and Populate moves the quads to the rect and colours them. The label's colour is not part
 * of the key, because Populate reads it at draw time; recolouring therefore costs no layout. Quads
 * refer to spans by index, so Refresh has to run before quads and spans are used together.
 */
#include "engine/ui/Text.h"

#include <cmath>

#include "engine/Canvas.h"
#include "engine/Node.h"
#include "engine/text/Font.h"

namespace engine::ui {

Text::Text(std::string value, float size, Color c) : _text(std::move(value)) {
  fontSize = size;
  color = c;
  raycastTarget = false;
}

// Settings and the string are copied; caches are rebuilt by the copy.
Text::Text(const Text& o)
    : Graphic(o),
      ILayoutSize(o),
      fontSize(o.fontSize),
      bold(o.bold),
      alignment(o.alignment),
      horizontalOverflow(o.horizontalOverflow),
      verticalOverflow(o.verticalOverflow),
      lineSpacing(o.lineSpacing),
      bestFit(o.bestFit),
      minSize(o.minSize),
      maxSize(o.maxSize),
      richText(o.richText),
      sprites(o.sprites),
      _text(o._text),
      _fonts(o._fonts) {}

// Each setting that affects layout has to be compared here, or changing it would leave the old
// quads on screen. bold and richText are public fields that change without touching the version,
// so they are compared by value.
bool Text::Key::operator==(const Key& o) const {
  const auto& a = settings;
  const auto& b = o.settings;
  return a.fontSize == b.fontSize && a.pixelsPerUnit == b.pixelsPerUnit && a.width == b.width && a.height == b.height &&
         a.alignment == b.alignment && a.horizontal == b.horizontal && a.vertical == b.vertical &&
         a.lineSpacing == b.lineSpacing && a.bestFit == b.bestFit && a.minSize == b.minSize && a.maxSize == b.maxSize &&
         bold == o.bold && rich == o.rich && version == o.version && spriteCount == o.spriteCount &&
         spriteIds == o.spriteIds;
}

void Text::SetText(std::string value) {
  // An equal string keeps the version, so setting the same text every frame causes no new parse or
  // layout.
  if (value == _text) return;
  _text = std::move(value);
  ++_version;
}

std::string Text::PlainText() const {
  Parse();
  return text::EncodeUtf8(text::PlainText(_spans));
}

void Text::SetFontLibrary(text::FontLibrary* fonts) {
  _fonts = fonts;
  // The library is not part of the key, so both caches have to be dropped by hand.
  _laidOut = false;
  _prefValid = false;
}

text::FontLibrary& Text::Fonts() const { return _fonts ? *_fonts : text::FontLibrary::Default(); }

float Text::RasterScale() const {
  // Glyphs are rastered at the canvas scale; node scales (tweens, zoom) stretch the quads instead of
  // rastering a new size every frame of an animation.
  const engine::Node* n = Node();
  if (n) {
    // The floor keeps the scale above zero, since Refresh divides by it to turn pixels into layout
    // units.
    if (const Canvas* canvas = GetCanvas()) return std::max(0.01f, canvas->ScaleFactor());
  }
  return 1.0f;
}

text::TextLayoutSettings Text::CurrentSettings() const {
  text::TextLayoutSettings s;
  s.fontSize = fontSize;
  s.pixelsPerUnit = RasterScale();
  const engine::Node* n = Node();
  const Vec2 size = n ? n->Rect().Size() : Vec2{};
  s.width = size.x;
  s.height = size.y;
  s.alignment = alignment;
  s.horizontal = horizontalOverflow;
  s.vertical = verticalOverflow;
  s.lineSpacing = lineSpacing;
  s.bestFit = bestFit;
  s.minSize = minSize;
  s.maxSize = maxSize;
  return s;
}

Text::Key Text::CurrentKey() const {
  std::uintptr_t ids = 0;
  // Multiplying before each addition makes the order count, so swapping two different sprites
  // changes the key as well.
  for (const auto& sp : sprites) ids = ids * 31 + reinterpret_cast<std::uintptr_t>(sp.get());
  return Key{CurrentSettings(), bold, richText, _version, sprites.size(), ids};
}

namespace {
// The layout's working lists are needed only while one label is laid out; every label shares them.
text::TextLayouter& Layouter() {
  thread_local text::TextLayouter layouter;
  return layouter;
}
text::TextLayoutResult& LayoutScratch() {
  thread_local text::TextLayoutResult result;
  return result;
}
}  // namespace

void Text::Parse() const {
  if (_parsedVersion == _version && _parsedBold == bold && _parsedRich == richText) return;
  thread_local std::vector<text::RichSpan> parsed;
  text::ParseRichText(_text, richText, parsed);
  // Copied out of the shared parse buffer, which the next label parsed on this thread overwrites.
  _spans.assign(parsed.begin(), parsed.end());
  if (bold) {
    // Applied after parsing, so the label's bold setting covers all spans whatever their tags say.
    for (auto& span : _spans) span.bold = true;
  }
  _parsedVersion = _version;
  _parsedBold = bold;
  _parsedRich = richText;
}

void Text::Refresh() const {
  const Key key = CurrentKey();
  if (_laidOut && key == _key) return;
  Parse();
  _key = key;
  _laidOut = true;
  text::FontLibrary& fonts = Fonts();
  text::TextLayoutResult& laid = LayoutScratch();
  Layouter().Layout(_spans, key.settings, fonts, laid);
  // Taken out now, because the shared result holds another label's layout as soon as that one is
  // laid out.
  _usedFontSize = laid.fontSize;

  // Resolve every glyph to its atlas region once, so drawing is a copy of quads.
  const float inv = 1.0f / key.settings.pixelsPerUnit;
  _quads.clear();
  _quads.reserve(laid.items.size());
  _spriteTextures.clear();
  for (const text::LaidItem& item : laid.items) {
    if (item.sprite >= 0) {
      // A sprite index past the list, or one whose slot is null, draws nothing; the rest of the
      // text is still drawn.
      if (static_cast<std::size_t>(item.sprite) >= sprites.size() || !sprites[static_cast<std::size_t>(item.sprite)])
        continue;
      const Sprite& sp = *sprites[static_cast<std::size_t>(item.sprite)];
      const engine::Rect uv = sp.UvRect();
      _spriteTextures.push_back(sp.GetTexture());
      // The picture stands on the descender line and is as tall as the font size.
      const float bottom = -(item.baseline + 0.2f * item.size);
      _quads.push_back({sp.GetTexture().get(), engine::Rect{item.x, bottom, item.size, item.size},
                        Vec2{uv.x, uv.y + uv.height}, Vec2{uv.x + uv.width, uv.y}, item.span, true});
      continue;
    }
    const text::GlyphRaster& g = fonts.Raster(item.codepoint, item.bold, item.pixelSize);
    // A negative page means the glyph has no atlas region, so there is no quad to emit.
    if (g.page < 0) continue;
    Texture* page = fonts.Page(g.page);
    const float ps = static_cast<float>(text::FontLibrary::kPageSize);
    const float x = item.x + g.offsetX * inv;
    const float top = item.baseline + g.offsetY * inv;  // y down from the rect top
    const float w = static_cast<float>(g.w) * inv, h = static_cast<float>(g.h) * inv;
    // Example at 2 pixels per unit: baseline 32, offsetY -56 and height 56 give top 4 and h 28, so
    // y is -32 and the glyph stands on its baseline. The v coordinates grow downwards in the page,
    // so the bottom-left corner takes g.y + g.h.
    _quads.push_back({page, engine::Rect{x, -(top + h), w, h},
                      Vec2{static_cast<float>(g.x) / ps, static_cast<float>(g.y + g.h) / ps},
                      Vec2{static_cast<float>(g.x + g.w) / ps, static_cast<float>(g.y) / ps}, item.span, false});
  }
}

const text::TextLayoutResult& Text::Layout() const {
  Refresh();
  text::TextLayoutResult& laid = LayoutScratch();
  Layouter().Layout(_spans, _key.settings, Fonts(), laid);
  return laid;
}

float Text::UsedFontSize() const {
  Refresh();
  return _usedFontSize;
}

float Text::PreferredWidth() const { return LayoutPreferred(0); }
float Text::PreferredHeight() const { return LayoutPreferred(1); }

float Text::LayoutPreferred(int axis) const {
  const Key key = CurrentKey();
  // Has a key of its own, as drawing may refresh the quads without measuring. A miss measures both
  // axes, so asking for the width and then the height costs one pass.
  if (!_prefValid || !(key == _prefKey)) {
    Refresh();
    text::TextLayoutSettings s = key.settings;
    // Refresh has just found the fitted size, and the text is measured at that: a label of 40
    // fitted down to 24 reports the size it needs at 24.
    if (s.bestFit) s.fontSize = _usedFontSize;
    _prefWidth = Layouter().PreferredWidth(_spans, s, Fonts());
    _prefHeight = Layouter().PreferredHeight(_spans, s, Fonts());
    _prefKey = key;
    _prefValid = true;
  }
  return axis == 0 ? _prefWidth : _prefHeight;
}

void Text::Populate(DrawContext& ctx) {
  Refresh();
  if (_quads.empty()) return;
  // Quads hang from the top-left corner with y negative below it: for a rect at y 100 and height
  // 50, top is 150 and a quad at -40 lands at 110.
  const float left = ctx.rect.x, top = ctx.rect.y + ctx.rect.height;
  for (const Quad& q : _quads) {
    Color c = color;
    const text::RichSpan& span = _spans[q.span];
    if (q.sprite) {
      // Pictures keep their own colours and take only the label's alpha.
      c = Color(1, 1, 1, color.a);
    } else if (span.hasColor) {
      // A colour tag replaces the label's colour but multiplies its alpha, so a half-transparent
      // span in a half-transparent label gets 0.25.
      c = Color(span.color.r, span.color.g, span.color.b, span.color.a * color.a);
    }
    // AddQuad applies the groups' alpha; applying it here too made text fade faster than its panel.
    if (c.a * ctx.alpha <= 0) continue;
    ctx.AddQuad(q.texture, engine::Rect{left + q.rect.x, top + q.rect.y, q.rect.width, q.rect.height}, q.uvBottomLeft,
                q.uvTopRight, c);
  }
}

}  // namespace engine::ui
