/*
 * Turns characters into glyph metrics and into patches of shared texture pages, opening fonts from
 * bytes held in memory. Raster goes through Entry for the cached metrics and FaceFor for the open
 * font, crops the rendered glyph to its ink, has Place reserve room on the newest page and copies
 * the coverage there. Faces and glyphs are cached by character, weight and clamped pixel size,
 * failures included, so each is attempted once. Without a usable font, metrics fall back to
 * proportions of the pixel size and nothing is drawn.
 */
#include "engine/text/Font.h"

#include <SDL2/SDL_ttf.h>

#include <algorithm>
#include <cstdio>

#include "BuildInfo.h"
#include "base/Log.h"

namespace engine::text {

namespace {
// An empty result stands for a file that could not be opened as well as for an empty one; the
// constructor tests only for that.
std::vector<unsigned char> ReadAll(const std::string& path) {
  std::vector<unsigned char> data;
  std::FILE* f = std::fopen(path.c_str(), "rb");
  if (!f) return data;
  unsigned char buf[65536];
  size_t n;
  while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) data.insert(data.end(), buf, buf + n);
  std::fclose(f);
  return data;
}
}  // namespace

FontLibrary& FontLibrary::Default() {
  // Never destroyed: fonts must not be closed after the TTF library shuts down at exit.
  static FontLibrary* library = new FontLibrary(std::string(tessel::build::kFontDir) + "/DejaVuSans.ttf",
                                                std::string(tessel::build::kFontDir) + "/DejaVuSans-Bold.ttf");
  return *library;
}

FontLibrary::FontLibrary(std::string regularPath, std::string boldPath) {
  if (!TTF_WasInit() && TTF_Init() != 0) {
    base::Log::Error("[Font] TTF_Init failed: {0}", SDL_GetError());
    // Both byte buffers stay empty here, so FaceFor opens nothing and callers get the fallback
    // metrics.
    return;
  }
  _data[0] = ReadAll(regularPath);
  _data[1] = ReadAll(boldPath);
  if (_data[0].empty()) base::Log::Error("[Font] Can not read font: {0}", regularPath);
  if (_data[1].empty()) {
    base::Log::Warning("[Font] Can not read bold font, using regular: {0}", boldPath);
    _data[1] = _data[0];
  }
}

FontLibrary::~FontLibrary() {
  // Faces read from _data while open, so they are closed here, before the members are destroyed.
  // Slots of failed opens hold null.
  for (auto& [key, face] : _faces) {
    if (face.font) TTF_CloseFont(face.font);
  }
}

FontLibrary::FaceSlot* FontLibrary::FaceFor(bool bold, int px) {
  px = std::clamp(px, 1, kMaxPixelSize);
  // The low bit holds the weight: 16 px gives 32 for regular and 33 for bold.
  const int key = px * 2 + (bold ? 1 : 0);
  auto it = _faces.find(key);
  // A slot without a font records an earlier failure, so the open is not retried and the error is
  // logged once per key.
  if (it != _faces.end()) return it->second.font ? &it->second : nullptr;
  FaceSlot face;
  const auto& data = _data[bold ? 1 : 0];
  if (!data.empty()) {
    // SDL reads these bytes in place, so _data must not change while a face is open. The 1 passed
    // below makes SDL_ttf close the stream itself.
    SDL_RWops* rw = SDL_RWFromConstMem(data.data(), static_cast<int>(data.size()));
    face.font = rw ? TTF_OpenFontRW(rw, 1, px) : nullptr;
    if (!face.font) base::Log::Error("[Font] Can not open font at {0} px: {1}", px, TTF_GetError());
  }
  if (face.font) {
    TTF_SetFontHinting(face.font, TTF_HINTING_LIGHT);
    face.metrics.ascent = static_cast<float>(TTF_FontAscent(face.font));
    // SDL_ttf reports the descent as a negative number; it is stored here as a positive distance.
    face.metrics.descent = static_cast<float>(-TTF_FontDescent(face.font));
    face.metrics.lineSkip = static_cast<float>(TTF_FontLineSkip(face.font));
  }
  auto [pos, inserted] = _faces.emplace(key, face);
  return pos->second.font ? &pos->second : nullptr;
}

FaceMetrics FontLibrary::Face(bool bold, int px) {
  if (FaceSlot* f = FaceFor(bold, px)) return f->metrics;
  // Without a font, text still takes space so layouts stay sane.
  const float p = static_cast<float>(px);
  // At 20 px this gives ascent 16, descent 4 and line skip 23.4.
  return {0.8f * p, 0.2f * p, 1.17f * p};
}

FontLibrary::GlyphEntry& FontLibrary::Entry(char32_t cp, bool bold, int px) {
  // Clamping before building the key lets out-of-range sizes share the entry of the nearest
  // allowed size.
  px = std::clamp(px, 1, kMaxPixelSize);
  const std::uint64_t key = Key(cp, bold, px);
  auto it = _glyphs.find(key);
  if (it != _glyphs.end()) return it->second;
  GlyphEntry entry;
  if (FaceSlot* f = FaceFor(bold, px)) {
    int minx = 0, maxx = 0, miny = 0, maxy = 0, adv = 0;
    if (TTF_GlyphMetrics32(f->font, cp, &minx, &maxx, &miny, &maxy, &adv) == 0) {
      entry.metrics = {static_cast<float>(adv), static_cast<float>(minx), static_cast<float>(maxx),
                       static_cast<float>(miny), static_cast<float>(maxy)};
    }
  } else {
    entry.metrics.advance = 0.5f * static_cast<float>(px);
  }
  return _glyphs.emplace(key, entry).first->second;
}

GlyphMetrics FontLibrary::Glyph(char32_t cp, bool bold, int px) { return Entry(cp, bold, px).metrics; }

float FontLibrary::Kerning(char32_t left, char32_t right, bool bold, int px) {
  FaceSlot* f = FaceFor(bold, px);
  if (!f) return 0;
  return static_cast<float>(TTF_GetFontKerningSizeGlyphs32(f->font, left, right));
}

// Fills the last page in shelves, left to right and then downwards, with one texel between glyphs.
// If the glyph does not fit, a page is added and the second attempt tries that one; earlier pages
// are not searched again.
bool FontLibrary::Place(int w, int h, int& page, int& x, int& y) {
  if (w > kPageSize || h > kPageSize) return false;
  for (int attempt = 0; attempt < 2; ++attempt) {
    if (!_pages.empty()) {
      PageSlot& p = _pages.back();
      // The white spot in the bottom-right corner (and the texel of gap around it) takes no glyph.
      auto onSpot = [&](int x, int y) {
        // Both axes must overlap, so a glyph may still use the right edge above the spot or the
        // bottom edge left of it.
        return x + w > kPageSize - kWhiteSpot - 1 && y + h > kPageSize - kWhiteSpot - 1;
      };
      if (p.shelfX + w > kPageSize || onSpot(p.shelfX, p.shelfY)) {  // next shelf
        p.shelfY += p.shelfH + 1;
        p.shelfX = 0;
        p.shelfH = 0;
      }
      if (p.shelfY + h <= kPageSize && !onSpot(p.shelfX, p.shelfY)) {
        page = static_cast<int>(_pages.size()) - 1;
        x = p.shelfX;
        y = p.shelfY;
        p.shelfX += w + 1;
        // The open shelf can still grow because nothing lies below it yet. With glyphs 12 and 15
        // high, the next shelf starts 16 lower.
        p.shelfH = std::max(p.shelfH, h);
        return true;
      }
    }
    if (_spare.texture) {
      _pages.push_back(std::move(_spare));
      _spare = {};
    } else {
      _pages.push_back(FreshPage(static_cast<int>(_pages.size())));
    }
    // Raster also increments this after writing ink, so a glyph that opens one new page advances
    // it by two.
    ++_generation;
  }
  return false;
}

FontLibrary::PageSlot FontLibrary::FreshPage(int index) {
  PageSlot fresh;
  fresh.texture = std::make_shared<Texture>(kPageSize, kPageSize, "glyphs" + std::to_string(index));
  // White everywhere so filtering at glyph edges never pulls in dark fringes.
  auto& rgba = fresh.texture->MutableRgba();
  for (size_t i = 0; i < rgba.size(); i += 4) {
    rgba[i] = rgba[i + 1] = rgba[i + 2] = 255;
    rgba[i + 3] = 0;
  }
  // Opaque white there lets the renderer draw plain quads from the page, in the same draw call as text.
  for (int y = kPageSize - kWhiteSpot; y < kPageSize; ++y)
    for (int x = kPageSize - kWhiteSpot; x < kPageSize; ++x)
      rgba[(static_cast<size_t>(y) * kPageSize + x) * 4 + 3] = 255;
  fresh.texture->Apply();
  return fresh;
}

// Opens the face and measures one glyph and one kerning pair without rasterizing, so no page space
// is used.
void FontLibrary::WarmFace(bool bold, int pixelSize) {
  Entry(U'e', bold, pixelSize);
  Kerning(U'A', U'V', bold, pixelSize);
}

// The page built here is taken by Place when the current one is full, which spares that moment the
// fill and the upload.
void FontLibrary::PrepareSparePage() {
  if (!NeedsSparePage()) return;
  _spare = FreshPage(static_cast<int>(_pages.size()));
  _spare.texture->BackendId();  // uploaded now, while nothing waits for it
}

const GlyphRaster& FontLibrary::Raster(char32_t cp, bool bold, int px) {
  GlyphEntry& entry = Entry(cp, bold, px);
  if (entry.rastered) return entry.raster;
  // Set before any step that can fail, so a glyph that is blank or can't be rendered or placed
  // keeps its default raster and is not tried again.
  entry.rastered = true;
  FaceSlot* f = FaceFor(bold, px);
  if (!f) return entry.raster;
  SDL_Surface* glyph = TTF_RenderGlyph32_Blended(f->font, cp, SDL_Color{255, 255, 255, 255});
  if (!glyph) return entry.raster;
  // The loops below take alpha from the top byte of each 32-bit pixel, which holds only for
  // ARGB8888.
  SDL_Surface* argb = glyph->format->format == SDL_PIXELFORMAT_ARGB8888
                          ? glyph
                          : SDL_ConvertSurfaceFormat(glyph, SDL_PIXELFORMAT_ARGB8888, 0);
  if (argb) {
    // Crop to the ink so the atlas holds no empty cells and quads cover only what shows.
    SDL_LockSurface(argb);
    // The bounds start inverted, so a glyph without ink leaves x1 at -1. Ink in columns 2 to 6 and
    // rows 5 to 12 gives w = 5 and h = 8.
    int x0 = argb->w, x1 = -1, y0 = argb->h, y1 = -1;
    for (int y = 0; y < argb->h; ++y) {
      const auto* row = reinterpret_cast<const Uint32*>(static_cast<const Uint8*>(argb->pixels) + y * argb->pitch);
      for (int x = 0; x < argb->w; ++x) {
        if ((row[x] >> 24) != 0) {
          x0 = std::min(x0, x);
          x1 = std::max(x1, x);
          y0 = std::min(y0, y);
          y1 = std::max(y1, y);
        }
      }
    }
    SDL_UnlockSurface(argb);
    int page = 0, px0 = 0, py0 = 0;
    const int w = x1 - x0 + 1, h = y1 - y0 + 1;
    // The ink test comes first, so a blank glyph such as a space never reaches Place with a
    // negative size.
    if (x1 >= x0 && Place(w, h, page, px0, py0)) {
      Texture& tex = *_pages[static_cast<size_t>(page)].texture;
      auto& rgba = tex.MutableRgba();
      SDL_LockSurface(argb);
      for (int y = 0; y < h; ++y) {
        const auto* row =
            reinterpret_cast<const Uint32*>(static_cast<const Uint8*>(argb->pixels) + (y0 + y) * argb->pitch);
        std::uint8_t* out = rgba.data() + (static_cast<size_t>(py0 + y) * kPageSize + static_cast<size_t>(px0)) * 4;
        // Only alpha is written; the white colour set by FreshPage stays.
        for (int x = 0; x < w; ++x) out[x * 4 + 3] = static_cast<std::uint8_t>(row[x0 + x] >> 24);
      }
      SDL_UnlockSurface(argb);
      tex.ApplyRegion(px0, py0, w, h);
      ++_generation;
      entry.raster.page = page;
      entry.raster.x = px0;
      entry.raster.y = py0;
      entry.raster.w = w;
      entry.raster.h = h;
      // The rendered cell starts at the pen (or at the ink's left edge when it reaches behind the
      // pen) and its top row is the face's ascent above the baseline.
      entry.raster.offsetX = std::min(0.0f, entry.metrics.minX) + static_cast<float>(x0);
      // With y0 = 5 and an ascent of 15 the offset is -10: the ink starts ten pixels above the
      // baseline.
      entry.raster.offsetY = static_cast<float>(y0) - f->metrics.ascent;
    }
    // When no conversion was needed both pointers name the same surface, which must be freed only
    // once.
    if (argb != glyph) SDL_FreeSurface(argb);
  }
  SDL_FreeSurface(glyph);
  return entry.raster;
}

}  // namespace engine::text

namespace engine::text {

void FontLibrary::WarmUp(std::u32string_view text, bool bold, const std::vector<int>& pixelSizes) {
  for (int px : pixelSizes) {
    // Skipped rather than passed on, since Entry would clamp such a size and rasterize one that
    // was not asked for.
    if (px <= 0 || px > kMaxPixelSize) continue;
    for (char32_t cp : text) Raster(cp, bold, px);
  }
}

}  // namespace engine::text
