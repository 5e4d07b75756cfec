#pragma once
// A label: TTF text with rich-text tags (<b>, <size=N%>, <color=#RRGGBB>, <sprite=N>), nine
// alignments, wrapping or overflow, truncation, and best-fit size. Layout and glyph lookups run only
// when the text, a setting, the rect size or the canvas scale changed; an unchanged label re-emits
// its cached quads and allocates nothing.
#include <memory>
#include <string>
#include <vector>

#include "engine/Graphic.h"
#include "engine/Recycler.h"
#include "engine/Texture.h"
#include "engine/text/RichText.h"
#include "engine/text/TextLayout.h"
#include "engine/ui/LayoutElement.h"

namespace engine::text {
class FontLibrary;
}

namespace engine::ui {

using text::HorizontalWrap;
using text::TextAnchor;
using text::VerticalOverflow;

class Text : public Graphic, public ILayoutSize {
 public:
  float fontSize = 40;  // layout units
  bool bold = false;
  TextAnchor alignment = TextAnchor::UpperLeft;
  HorizontalWrap horizontalOverflow = HorizontalWrap::Wrap;
  VerticalOverflow verticalOverflow = VerticalOverflow::Truncate;
  float lineSpacing = 1;
  bool bestFit = false;
  float minSize = 10, maxSize = 40;
  bool richText = true;
  // Pictures for <sprite=N>, by index.
  std::vector<std::shared_ptr<Sprite>> sprites;

  Text() { raycastTarget = false; }
  explicit Text(std::string value, float size = 40, Color c = Color::White());
  Text(const Text& o);

  const std::string& GetText() const { return _text; }
  void SetText(std::string value);
  // The text without markup.
  std::string PlainText() const;

  // The size actually drawn (differs from fontSize with best fit), after the last layout.
  float UsedFontSize() const;
  float PreferredWidth() const;
  float PreferredHeight() const;
  // Lays out now if anything changed (the draw pass does this too).
  void Refresh() const;
  // The layout as the label draws it, laid out again into storage every label shares: valid until
  // another label lays out.
  const text::TextLayoutResult& Layout() const;

  // The fonts used (the shared DejaVu library unless set).
  void SetFontLibrary(text::FontLibrary* fonts);

  void Populate(DrawContext& ctx) override;
  float LayoutPreferred(int axis) const override;

 private:
  struct Quad {
    Texture* texture;
    engine::Rect rect;  // local, relative to the rect's top-left corner (x right, y up: negative below)
    Vec2 uvBottomLeft, uvTopRight;
    std::uint32_t span;
    bool sprite;
  };
  struct Key {
    text::TextLayoutSettings settings;
    bool bold, rich;
    std::uint64_t version;
    std::size_t spriteCount;
    std::uintptr_t spriteIds;  // the sprites themselves: a replaced sprite must not leave a stale texture
    bool operator==(const Key& o) const;
  };
  text::TextLayoutSettings CurrentSettings() const;
  Key CurrentKey() const;
  float RasterScale() const;
  text::FontLibrary& Fonts() const;
  void Parse() const;

  std::string _text;
  std::uint64_t _version = 1;
  text::FontLibrary* _fonts = nullptr;

  mutable std::uint64_t _parsedVersion = 0;
  mutable bool _parsedBold = false, _parsedRich = true;
  mutable std::vector<text::RichSpan, recycle::Allocator<text::RichSpan>> _spans;
  mutable float _usedFontSize = 0;
  // Drawn every frame, rebuilt when the text changes: a board's clue labels reuse the blocks of the
  // last board's.
  mutable std::vector<Quad, recycle::Allocator<Quad>> _quads;
  mutable std::vector<std::shared_ptr<Texture>> _spriteTextures;  // keeps the quads' sprite textures alive
  mutable Key _key{};
  mutable bool _laidOut = false;
  mutable Key _prefKey{};
  mutable float _prefWidth = 0, _prefHeight = 0;
  mutable bool _prefValid = false;
};

}  // namespace engine::ui
