#pragma once
// The game's fonts and glyph cache. Faces are opened once per (weight, pixel size) from font data
// read once; each glyph is rasterised once into an atlas page (white ink with alpha, tinted when
// drawn), so labels that do not change cost no font work after their first frame.
#include <SDL2/SDL.h>

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "engine/Texture.h"
#include "engine/text/TextLayout.h"

typedef struct _TTF_Font TTF_Font;  // NOLINT(bugprone-reserved-identifier): SDL_ttf's own name

namespace engine::text {

// Where a glyph's ink sits in the atlas and relative to the pen (pixels, y down from the baseline).
struct GlyphRaster {
  int page = -1;  // -1: no ink (spaces)
  int x = 0, y = 0, w = 0, h = 0;
  float offsetX = 0, offsetY = 0;
};

class FontLibrary : public GlyphMetricsSource {
 public:
  static constexpr int kPageSize = 1024;
  // An opaque white square of this side in each page's bottom-right corner.
  static constexpr int kWhiteSpot = 4;
  static constexpr int kMaxPixelSize = 400;

  // The shared library of DejaVu Sans / Sans Bold from the build's font folder.
  static FontLibrary& Default();

  FontLibrary(std::string regularPath, std::string boldPath);
  ~FontLibrary() override;
  FontLibrary(const FontLibrary&) = delete;
  FontLibrary& operator=(const FontLibrary&) = delete;

  bool Ok() const { return !_data[0].empty(); }

  FaceMetrics Face(bool bold, int pixelSize) override;
  GlyphMetrics Glyph(char32_t codepoint, bool bold, int pixelSize) override;
  float Kerning(char32_t left, char32_t right, bool bold, int pixelSize) override;

  // Rasterises on first use; later calls are a lookup.
  const GlyphRaster& Raster(char32_t codepoint, bool bold, int pixelSize);
  // Rasterises the glyphs of `text` at each size ahead of their first use (the splash warms the clue
  // digits so the first frame of a level does no font work).
  void WarmUp(std::u32string_view text, bool bold, const std::vector<int>& pixelSizes);

  int PageCount() const { return static_cast<int>(_pages.size()); }
  // Atlas pages: white ink, coverage in alpha. New glyphs re-upload their page at the next draw.
  Texture* Page(int index) const { return _pages[static_cast<size_t>(index)].texture.get(); }
  // Opens the face of a size and sets up its hinter (a glyph's metrics and a kerning pair), so a text
  // fitting itself into a popup later finds its sizes ready. Nothing is put in the atlas.
  void WarmFace(bool bold, int pixelSize);
  // The next atlas page made and handed to the renderer ahead of need (the browser's idle time), so the
  // glyph that fills a page does not make and upload 4 MB in its frame. Glyphs land where they would
  // without it.
  bool NeedsSparePage() const { return !_pages.empty() && !_spare.texture; }
  void PrepareSparePage();
  // Bumped on every new page or glyph: lets views skip re-resolving when nothing changed.
  std::uint64_t Generation() const { return _generation; }

 private:
  struct FaceSlot {
    TTF_Font* font = nullptr;
    FaceMetrics metrics;
  };
  struct GlyphEntry {
    GlyphMetrics metrics;
    bool rastered = false;
    GlyphRaster raster;
  };
  struct PageSlot {
    std::shared_ptr<Texture> texture;
    int shelfX = 0, shelfY = 0, shelfH = 0;
  };

  static std::uint64_t Key(char32_t cp, bool bold, int px) {
    return static_cast<std::uint64_t>(cp) | (static_cast<std::uint64_t>(bold) << 21) |
           (static_cast<std::uint64_t>(px) << 22);
  }
  FaceSlot* FaceFor(bool bold, int px);
  GlyphEntry& Entry(char32_t cp, bool bold, int px);
  bool Place(int w, int h, int& page, int& x, int& y);
  static PageSlot FreshPage(int index);

  std::vector<unsigned char> _data[2];
  std::unordered_map<int, FaceSlot> _faces;  // key: px * 2 + bold
  std::unordered_map<std::uint64_t, GlyphEntry> _glyphs;
  std::vector<PageSlot> _pages;
  PageSlot _spare;  // the next page, when made ahead
  std::uint64_t _generation = 1;
};

}  // namespace engine::text
