/*
 * Draws a window's frame, given as textured and plain quads in batches, through SDL's 2D renderer,
 * and keeps the textures those batches name by integer id. Render picks the whole frame or the
 * damaged rectangles and hands each to RenderRegion, which finds where visible drawing starts and
 * clears if it must. From there _batchGeometry chooses the path: RenderBatches sends triangles,
 * merging neighbouring batches where it can, while DrawQuads issues one call per quad. Both look
 * ids up in _textures, so a texture must be created before a batch uses it, and id 0 means plain
 * colour.
 */
#include "platform/sdl/SdlRenderer.h"

#include <SDL_image.h>

#include <algorithm>
#include <atomic>
#include <cmath>

#include "base/Log.h"

namespace platform {

// Vertex arrays go to SDL_RenderGeometry through a reinterpret_cast, with no conversion. Moving
// the colour or texture coordinates, or changing the size, must therefore stop the build here, or
// SDL would read the wrong bytes.
static_assert(sizeof(RenderVertex) == sizeof(SDL_Vertex), "RenderVertex must match SDL_Vertex");
static_assert(offsetof(RenderVertex, r) == offsetof(SDL_Vertex, color), "RenderVertex must match SDL_Vertex");
static_assert(offsetof(RenderVertex, u) == offsetof(SDL_Vertex, tex_coord), "RenderVertex must match SDL_Vertex");

namespace {
// Incremented before it is read, so the first window gets 1. Being atomic, it gives different
// numbers to windows constructed on different threads.
std::atomic<std::uint64_t> gGeneration{0};
// Not owned: SetCurrentWindow only stores the pointer, and CurrentWindow returns null until one
// has been set.
Window* gCurrent = nullptr;
}  // namespace

Window::Window() : _generation(++gGeneration) {}

Window* CurrentWindow() { return gCurrent; }
void SetCurrentWindow(Window* window) { gCurrent = window; }

namespace sdl {

SdlRendererWindow::~SdlRendererWindow() = default;

// Must run while the renderer is alive: SDL_DestroyRenderer frees its textures too, which would
// leave the pointers here dangling. Entries with only kept pixels have no SDL texture to free.
void SdlRendererWindow::DestroyAllTextures() {
  for (auto& [id, t] : _textures)
    if (t.texture) SDL_DestroyTexture(t.texture);
  _textures.clear();
}

// Returns 0 on failure, which batches read as "no texture". The pixels in rgba are tightly packed
// rows of width * 4 bytes.
int SdlRendererWindow::CreateTexture(int width, int height, const std::uint8_t* rgba, bool linear) {
  if (!_renderer) return 0;
  if (_keepPixels) {
    // The surface's own rasteriser reads only the kept pixels: no SDL texture to fill as well.
    const int id = _nextId++;
    // The methods that create, change or remove a single texture report its id through
    // TextureChanged before they touch its entry.
    TextureChanged(id);
    Tex& tex = _textures[id];
    tex = {nullptr, width, height, linear, {}, -1, -1};
    // Widened before multiplying, so the product is not computed in int. A 1024x1024 texture takes
    // 4,194,304 bytes.
    const std::size_t size = static_cast<std::size_t>(width) * height * 4;
    if (rgba)
      tex.pixels.assign(rgba, rgba + size);
    else
      tex.pixels.assign(size, 0);
    return id;
  }
  SDL_Texture* t = SDL_CreateTexture(_renderer, SDL_PIXELFORMAT_RGBA32, SDL_TEXTUREACCESS_STATIC, width, height);
  if (!t) {
    base::Log::Error("[Renderer] Can not create a {0}x{1} texture: {2}", width, height, SDL_GetError());
    return 0;
  }
  SDL_SetTextureBlendMode(t, SDL_BLENDMODE_BLEND);
  SDL_SetTextureScaleMode(t, linear ? SDL_ScaleModeLinear : SDL_ScaleModeNearest);
  if (rgba) SDL_UpdateTexture(t, nullptr, rgba, width * 4);
  // The id is taken only once SDL has made the texture, so a failed creation uses none up.
  const int id = _nextId++;
  TextureChanged(id);
  Tex& tex = _textures[id];
  tex = {t, width, height, linear, {}, -1, -1};
  if (rgba && _batchGeometry) FindWhiteSpot(tex, rgba);
  return id;
}

// Looks for a square of kWhiteSpot texels in the bottom right corner with all four channels at
// 255. Plain quads can then be drawn from that spot in the same call as textured ones. A negative
// whiteU means there is none; both coordinates are reset first, because an update may have painted
// over an earlier spot.
void SdlRendererWindow::FindWhiteSpot(Tex& t, const std::uint8_t* rgba) const {
  t.whiteU = t.whiteV = -1;
  if (t.width < kWhiteSpot || t.height < kWhiteSpot) return;
  const std::size_t pitch = static_cast<std::size_t>(t.width) * 4;
  for (int y = t.height - kWhiteSpot; y < t.height; ++y) {
    const std::uint8_t* p =
        rgba + static_cast<std::size_t>(y) * pitch + static_cast<std::size_t>(t.width - kWhiteSpot) * 4;
    for (int i = 0; i < kWhiteSpot * 4; ++i)
      if (p[i] != 255) return;
  }
  // The spot's middle: filtering there reads only its white texels.
  t.whiteU = (static_cast<float>(t.width) - kWhiteSpot / 2.0f) / static_cast<float>(t.width);
  // If kWhiteSpot were 4, a texture 256 high would give (256 - 2) / 256, about 0.992, which is two
  // texels in from the edge.
  t.whiteV = (static_cast<float>(t.height) - kWhiteSpot / 2.0f) / static_cast<float>(t.height);
}

// Here rgba is the whole texture's image, not just the region's: the region only says which part
// of it has changed.
void SdlRendererWindow::UpdateTexture(int id, const std::uint8_t* rgba, const IntRect& region) {
  auto it = _textures.find(id);
  if (it == _textures.end() || !rgba) return;
  Tex& t = it->second;
  // The region is cut to the texture first. With x = -3 and width = 10, columns 0 to 6 are copied;
  // a region wholly outside changes nothing.
  const int x0 = std::max(0, region.x), y0 = std::max(0, region.y);
  const int x1 = std::min(t.width, region.x + region.width), y1 = std::min(t.height, region.y + region.height);
  if (x0 >= x1 || y0 >= y1) return;
  TextureChanged(id);
  // Only the changed rows and columns travel (a new glyph in a 4 MB atlas is a few hundred bytes).
  const std::size_t pitch = static_cast<std::size_t>(t.width) * 4;
  // Points at the region's top left texel within the full image, and the full pitch lets SDL step
  // from row to row. In a texture 1024 wide, x0 = 10 and y0 = 2 give 2 * 4096 + 40 = 8232.
  const std::uint8_t* first = rgba + static_cast<std::size_t>(y0) * pitch + static_cast<std::size_t>(x0) * 4;
  const SDL_Rect r{x0, y0, x1 - x0, y1 - y0};
  if (t.texture) SDL_UpdateTexture(t.texture, &r, first, static_cast<int>(pitch));
  // The white spot is checked again only if the region reaches into its corner, which takes both
  // tests: a change along the right edge higher up can't affect it.
  if (t.texture && _batchGeometry && x1 > t.width - kWhiteSpot && y1 > t.height - kWhiteSpot) FindWhiteSpot(t, rgba);
  if (_keepPixels) {
    // Does nothing to a buffer that is already full size. An entry without kept pixels grows to
    // it, filled with zeros, so the row copies below stay in range.
    t.pixels.resize(pitch * t.height);
    for (int y = y0; y < y1; ++y) {
      const std::size_t at = static_cast<std::size_t>(y) * pitch + static_cast<std::size_t>(x0) * 4;
      std::copy(rgba + at, rgba + at + static_cast<std::size_t>(x1 - x0) * 4,
                t.pixels.begin() + static_cast<std::ptrdiff_t>(at));
    }
  }
}

void SdlRendererWindow::SetTextureFilter(int id, bool linear) {
  auto it = _textures.find(id);
  if (it == _textures.end()) return;
  TextureChanged(id);
  // A texture with only kept pixels has nothing to set in SDL; its filter is just the flag, which
  // TexturePixels hands out.
  if (it->second.texture)
    SDL_SetTextureScaleMode(it->second.texture, linear ? SDL_ScaleModeLinear : SDL_ScaleModeNearest);
  it->second.linear = linear;
}

void SdlRendererWindow::DestroyTexture(int id) {
  auto it = _textures.find(id);
  if (it == _textures.end()) return;
  TextureChanged(id);
  if (it->second.texture) SDL_DestroyTexture(it->second.texture);
  _textures.erase(it);
}

namespace {
// Sizes never go negative, but one may be zero while the other isn't: {0, 0, 10, 10} and {20, 0,
// 5, 5} give width 0 and height 5. Callers must test both.
IntRect Intersect(const IntRect& a, const IntRect& b) {
  const int x0 = std::max(a.x, b.x), y0 = std::max(a.y, b.y);
  const int x1 = std::min(a.x + a.width, b.x + b.width), y1 = std::min(a.y + a.height, b.y + b.height);
  return {x0, y0, std::max(0, x1 - x0), std::max(0, y1 - y0)};
}
}  // namespace

// Counts the leading batches that one draw call can take: the same clip throughout and at most one
// texture, with plain batches free to join. Textures 0, 5, 0, 5, 7 under one clip give a run of 4
// with texture 5. The count must be at least 1, as the first batch is read at once.
std::size_t SdlRendererWindow::MergeableRun(const RenderBatch* batches, std::size_t count, const Tex** texture) const {
  const RenderBatch& first = batches[0];
  int textureId = 0;
  *texture = nullptr;
  std::size_t n = 0;
  for (; n < count; ++n) {
    const RenderBatch& b = batches[n];
    if (b.clip != first.clip || (first.clip && !(b.clipRect == first.clipRect))) break;
    if (b.texture == 0 || b.texture == textureId) continue;
    if (textureId != 0) break;  // a second texture
    auto it = _textures.find(b.texture);
    if (it == _textures.end() || !it->second.texture) break;
    textureId = b.texture;
    *texture = &it->second;
  }
  // Plain batches in it need the texture's white spot.
  if (n > 1 && *texture && (*texture)->whiteU < 0) {
    // The first batch is then drawn alone. The caller looks up a single batch's texture itself, so
    // none is returned.
    n = 1;
    *texture = nullptr;
  }
  // If the first batch's own texture is missing, the loop stops at n = 0. Returning 1 keeps the
  // caller's loop moving forward; with 0 it would never end.
  return std::max<std::size_t>(n, 1);
}

// Copies a batch's quads to the end of the merged arrays, leaving out the first skip quads and
// those outside the region. It relies on each quad having four vertices and six indices, stored in
// the same order. When white is null the whole run is plain, and the texture coordinates are left
// as they are.
void SdlRendererWindow::AppendMerged(const RenderVertex* vertices, const int* indices, const RenderBatch& b, int skip,
                                     const IntRect* region, const Tex* white) {
  const RenderVertex* v = vertices + b.firstVertex;
  const bool plain = b.texture == 0 && white;
  for (int q = skip; q < b.indexCount / 6; ++q) {
    const RenderVertex* c = v + q * 4;
    if (region) {
      const float x0 = std::min({c[0].x, c[1].x, c[2].x, c[3].x}), x1 = std::max({c[0].x, c[1].x, c[2].x, c[3].x});
      const float y0 = std::min({c[0].y, c[1].y, c[2].y, c[3].y}), y1 = std::max({c[0].y, c[1].y, c[2].y, c[3].y});
      // The comparisons are strict, so a quad that only touches the region's edge is kept; the
      // clip rectangle trims whatever lies outside.
      if (x1 < region->x || y1 < region->y || x0 > region->x + region->width || y0 > region->y + region->height)
        continue;
    }
    const int base = static_cast<int>(_mergedVertices.size());
    _mergedVertices.insert(_mergedVertices.end(), c, c + 4);
    if (plain) {
      for (std::size_t k = _mergedVertices.size() - 4; k < _mergedVertices.size(); ++k) {
        _mergedVertices[k].u = white->whiteU;
        _mergedVertices[k].v = white->whiteV;
      }
    }
    // A quad's indices point at its own four vertices.
    const int* qi = indices + b.firstIndex + q * 6;
    // Takes off the quad's old start and adds its new one. For q = 3 and base = 20, index 14
    // becomes 20 + 14 - 12 = 22, the third vertex of the copy.
    for (int k = 0; k < 6; ++k) _mergedIndices.push_back(base + qi[k] - q * 4);
  }
}

void SdlRendererWindow::RenderBatches(const RenderVertex* vertices, const int* indices, const RenderBatch* batches,
                                      std::size_t batchCount, int firstQuad, const IntRect* region) {
  // Untextured triangles blend with the draw mode; textured ones with their texture's mode.
  SDL_SetRenderDrawBlendMode(_renderer, SDL_BLENDMODE_BLEND);
  // Tracks whether a clip is set in SDL, so it is lifted only when an unclipped batch follows a
  // clipped one. RenderRegion has left it lifted before this call.
  bool clipped = false;
  for (std::size_t i = 0; i < batchCount;) {
    const RenderBatch& b = batches[i];
    const Tex* runTexture = nullptr;
    const std::size_t run = MergeableRun(batches + i, batchCount - i, &runTexture);
    const std::size_t at = i;
    // Moved on before the drawing, as the continue statements below would otherwise repeat the
    // same run; at keeps its start.
    i += run;
    if (b.clip || region) {
      const IntRect c = b.clip && region ? Intersect(b.clipRect, *region) : b.clip ? b.clipRect : *region;
      if (c.width <= 0 || c.height <= 0) continue;
      const SDL_Rect r{c.x, c.y, c.width, c.height};
      SDL_RenderSetClipRect(_renderer, &r);
      clipped = true;
    } else if (clipped) {
      SDL_RenderSetClipRect(_renderer, nullptr);
      clipped = false;
    }
    if (run > 1) {
      // Plain quads drawn from the texture's white spot: one draw call where there were run, the
      // same pixels, as the vertex colour times white is the colour.
      _mergedVertices.clear();
      _mergedIndices.clear();
      for (std::size_t k = at; k < at + run; ++k) {
        if (batches[k].indexCount <= 0) continue;
        // The batches before the covering quad are already cut off, so firstQuad applies only to
        // the first one left.
        AppendMerged(vertices, indices, batches[k], k == 0 ? firstQuad : 0, region, runTexture);
      }
      if (_mergedIndices.empty()) continue;
      SDL_Texture* tex = runTexture ? runTexture->texture : nullptr;
      if (tex) {
        SDL_SetTextureColorMod(tex, 255, 255, 255);
        SDL_SetTextureAlphaMod(tex, 255);
      }
      if (SDL_RenderGeometry(_renderer, tex, reinterpret_cast<const SDL_Vertex*>(_mergedVertices.data()),
                             static_cast<int>(_mergedVertices.size()), _mergedIndices.data(),
                             static_cast<int>(_mergedIndices.size())) != 0 &&
          !_geometryFailed) {
        _geometryFailed = true;
        base::Log::Warning("[Renderer] A batch failed to draw: {0}", SDL_GetError());
      }
      continue;
    }
    if (b.indexCount <= 0) continue;
    SDL_Texture* tex = nullptr;
    if (b.texture != 0) {
      auto it = _textures.find(b.texture);
      if (it == _textures.end()) continue;
      tex = it->second.texture;
      // Vertex colours carry the tint; the texture's own modulation stays neutral.
      SDL_SetTextureColorMod(tex, 255, 255, 255);
      SDL_SetTextureAlphaMod(tex, 255);
    }
    // Every quad is 6 indices into the batch's vertices; skipped quads leave their vertices unread.
    const int skip = at == 0 ? std::min(firstQuad * 6, b.indexCount) : 0;
    if (skip == b.indexCount) continue;
    const int* batchIndices = indices + b.firstIndex + skip;
    int indexCount = b.indexCount - skip;
    if (region) {
      // Only the quads over the region: the software GL shades every vertex it is sent, clipped or not.
      _regionIndices.clear();
      const RenderVertex* v = vertices + b.firstVertex;
      for (int q = skip / 6; q < b.indexCount / 6; ++q) {
        const RenderVertex* c = v + q * 4;
        const float x0 = std::min({c[0].x, c[1].x, c[2].x, c[3].x}), x1 = std::max({c[0].x, c[1].x, c[2].x, c[3].x});
        const float y0 = std::min({c[0].y, c[1].y, c[2].y, c[3].y}), y1 = std::max({c[0].y, c[1].y, c[2].y, c[3].y});
        if (x1 < region->x || y1 < region->y || x0 > region->x + region->width || y0 > region->y + region->height)
          continue;
        // These indices need no shift, unlike those in AppendMerged: the draw below still passes
        // the batch's own vertices.
        _regionIndices.insert(_regionIndices.end(), indices + b.firstIndex + q * 6, indices + b.firstIndex + q * 6 + 6);
      }
      if (_regionIndices.empty()) continue;
      batchIndices = _regionIndices.data();
      indexCount = static_cast<int>(_regionIndices.size());
    }
    if (SDL_RenderGeometry(_renderer, tex, reinterpret_cast<const SDL_Vertex*>(vertices + b.firstVertex), b.vertexCount,
                           batchIndices, indexCount) != 0 &&
        !_geometryFailed) {
      _geometryFailed = true;  // once: the same batch would fail every frame
      base::Log::Warning("[Renderer] A batch failed to draw: {0}", SDL_GetError());
    }
  }
  if (clipped) SDL_RenderSetClipRect(_renderer, nullptr);
}

void SdlRendererWindow::Render(const Color& clear, const RenderVertex* vertices, const int* indices,
                               const RenderBatch* batches, std::size_t batchCount, const FrameDamage& damage) {
  if (!_renderer) return;
  // BeginRender stands on the left so that it runs for each frame, even when damage.full is set.
  // If it returns true, the whole frame is drawn whatever the damage says.
  if (BeginRender() || damage.full) {
    RenderRegion(clear, vertices, indices, batches, batchCount, nullptr);
    return;
  }
  // The rest of the frame is still there: each changed rectangle is drawn afresh, clipped to itself.
  for (int i = 0; i < damage.count; ++i) {
    // Damage may reach past the window's edges. With a count of 0 nothing is drawn, and the
    // previous frame stays.
    const IntRect r = Intersect(damage.rects[i], {0, 0, _width, _height});
    if (r.width > 0 && r.height > 0) RenderRegion(clear, vertices, indices, batches, batchCount, &r);
  }
}

// Draws the batches over one rectangle, or over the whole window when region is null. The clip is
// lifted at the start and again at the end, so one region's clip can't affect the next.
void SdlRendererWindow::RenderRegion(const Color& clear, const RenderVertex* vertices, const int* indices,
                                     const RenderBatch* batches, std::size_t batchCount, const IntRect* region,
                                     bool keptBelow) {
  // Adding 0.5 rounds to the nearest byte: 0.5 becomes 127.5 + 0.5 = 128. Values outside 0 to 1
  // are held at the ends.
  auto byte = [](float v) { return static_cast<Uint8>(v <= 0 ? 0 : v >= 1 ? 255 : v * 255.0f + 0.5f); };
  SDL_RenderSetClipRect(_renderer, nullptr);
  // With blending off, the fill below replaces the old pixels, even if the clear colour is
  // translucent.
  SDL_SetRenderDrawBlendMode(_renderer, SDL_BLENDMODE_NONE);
  SDL_SetRenderDrawColor(_renderer, byte(clear.r), byte(clear.g), byte(clear.b), byte(clear.a));
  // Nothing under the last opaque quad over the whole region can show (a scene's backdrop, a fade at
  // full black): drawing starts at it, and needs no clear then. On the software renderer each is a
  // whole pass over the pixels.
  const IntRect area = region ? *region : IntRect{0, 0, _width, _height};
  std::size_t firstBatch = 0;
  int firstQuad = 0;
  bool covered = false;
  // Searches from the last batch backwards, and from the last quad within each, so the first hit
  // is the topmost cover. Textured batches don't count, as their texels may be transparent, nor do
  // clipped ones, as the clip may hide part of the quad.
  for (std::size_t i = batchCount; i-- > 0 && !covered;) {
    const RenderBatch& b = batches[i];
    if (b.texture != 0 || b.clip) continue;
    for (int q = b.vertexCount / 4; q-- > 0;) {
      if (Covers(vertices + b.firstVertex + q * 4, area)) {
        firstBatch = i;
        firstQuad = q;
        covered = true;
        break;
      }
    }
  }
  if (keptBelow && !covered) {
    // The caller put the pixels under the first batch in place.
  } else if (!region && (!covered || _alwaysClear)) {
    SDL_RenderClear(_renderer);
  } else if (region && !covered) {
    // SDL_RenderClear ignores the clip rectangle and would wipe the rest of the kept frame, so a
    // region is cleared with a fill.
    const SDL_Rect r{region->x, region->y, region->width, region->height};
    SDL_RenderSetClipRect(_renderer, &r);
    SDL_RenderFillRect(_renderer, &r);
    SDL_RenderSetClipRect(_renderer, nullptr);
  }
  // From here batches[0] is the batch holding the covering quad, which is what firstQuad refers
  // to. With no cover, both are 0 and nothing is dropped.
  batches += firstBatch;
  batchCount -= firstBatch;
  if (_batchGeometry) {
    RenderBatches(vertices, indices, batches, batchCount, firstQuad, region);
    return;
  }
  bool clipped = false;
  for (std::size_t i = 0; i < batchCount; ++i) {
    const RenderBatch& b = batches[i];
    // Counted in vertices here, four per quad, as DrawQuads doesn't use the index array: firstQuad
    // = 2 skips 8 vertices, where RenderBatches skips 12 indices.
    const int skip = i == 0 ? std::min(firstQuad * 4, b.vertexCount) : 0;
    if (b.indexCount <= 0) continue;
    IntRect c{};
    if (b.clip || region) {
      c = b.clip && region ? Intersect(b.clipRect, *region) : b.clip ? b.clipRect : *region;
      if (c.width <= 0 || c.height <= 0) continue;
      const SDL_Rect r{c.x, c.y, c.width, c.height};
      SDL_RenderSetClipRect(_renderer, &r);
      clipped = true;
    } else if (clipped) {
      SDL_RenderSetClipRect(_renderer, nullptr);
      clipped = false;
    }
    DrawQuads(b.texture, vertices + b.firstVertex + skip, b.vertexCount - skip, b.clip || region ? &c : nullptr);
  }
  if (clipped) SDL_RenderSetClipRect(_renderer, nullptr);
}

namespace {
// The tolerance lets corners that differ only by float rounding still count as aligned.
bool Same(float a, float b) { return std::fabs(a - b) < 1e-3f; }
bool SameColor(const RenderVertex& a, const RenderVertex& b) {
  return a.r == b.r && a.g == b.g && a.b == b.b && a.a == b.a;
}
}  // namespace

// True only if the quad hides the whole area: each corner fully opaque, one colour, upright sides,
// and edges on or beyond the area's. For an 800x600 window, it must span at least 0 to 800 and 0
// to 600. Taking the min and max of the corners lets mirrored quads count too.
bool SdlRendererWindow::Covers(const RenderVertex* c, const IntRect& area) const {  // bl, tl, tr, br
  for (int i = 0; i < 4; ++i)
    if (c[i].a != 255 || !SameColor(c[0], c[i])) return false;
  const float x0 = std::min(c[0].x, c[2].x), x1 = std::max(c[0].x, c[2].x);
  const float y0 = std::min(c[0].y, c[1].y), y1 = std::max(c[0].y, c[1].y);
  return Same(c[0].x, c[1].x) && Same(c[2].x, c[3].x) && Same(c[1].y, c[2].y) && Same(c[0].y, c[3].y) &&
         x0 <= static_cast<float>(area.x) && y0 <= static_cast<float>(area.y) &&
         x1 >= static_cast<float>(area.x + area.width) && y1 >= static_cast<float>(area.y + area.height);
}

// Axis-aligned quads of one colour (nearly everything the UI draws) go through the renderer's blits,
// which the software renderer does far faster than its triangle rasteriser; the rest are triangles.
const std::vector<std::uint8_t>* SdlRendererWindow::TexturePixels(int id, int* width, int* height, bool* linear) const {
  auto it = _textures.find(id);
  if (it == _textures.end() || it->second.pixels.empty()) return nullptr;
  *width = it->second.width;
  *height = it->second.height;
  *linear = it->second.linear;
  // Points at the buffer inside _textures, not at a copy, so it must not be used after the texture
  // is destroyed. When null is returned, the three outputs are left unset.
  return &it->second.pixels;
}

// Reads the vertices in fours and ignores an incomplete quad at the end. Quads are drawn in order,
// since later ones may blend over earlier ones. The caller has already set the clip on the
// renderer.
void SdlRendererWindow::DrawQuads(int textureId, const RenderVertex* v, int count, const IntRect* /*clip*/) {
  static const int kQuadIndices[6] = {0, 1, 2, 0, 2, 3};
  SDL_Texture* tex = nullptr;
  int tw = 1, th = 1;
  if (textureId != 0) {
    auto it = _textures.find(textureId);
    if (it != _textures.end()) {
      tex = it->second.texture;
      tw = it->second.width;
      th = it->second.height;
    }
  }
  for (int q = 0; q + 3 < count; q += 4) {
    const RenderVertex* c = v + q;  // bl, tl, tr, br
    // A blit takes one source rectangle and one tint, so texture coordinates and colours must line
    // up as well as positions. A quad that fails is split into two triangles along the diagonal
    // from bottom left to top right.
    const bool aligned = Same(c[0].x, c[1].x) && Same(c[2].x, c[3].x) && Same(c[1].y, c[2].y) && Same(c[0].y, c[3].y) &&
                         Same(c[0].u, c[1].u) && Same(c[2].u, c[3].u) && Same(c[1].v, c[2].v) && Same(c[0].v, c[3].v) &&
                         SameColor(c[0], c[1]) && SameColor(c[0], c[2]) && SameColor(c[0], c[3]);
    if (!aligned) {
      SDL_RenderGeometry(_renderer, tex, reinterpret_cast<const SDL_Vertex*>(c), 4, kQuadIndices, 6);
      continue;
    }
    const float x0 = std::min(c[0].x, c[2].x), x1 = std::max(c[0].x, c[2].x);
    const float y0 = std::min(c[0].y, c[1].y), y1 = std::max(c[0].y, c[1].y);
    const SDL_FRect dst{x0, y0, x1 - x0, y1 - y0};
    if (dst.w <= 0 || dst.h <= 0) continue;
    if (!tex) {
      // An opaque colour gives the same pixels without blending, which spares reading what is
      // underneath.
      SDL_SetRenderDrawBlendMode(_renderer, c[0].a == 255 ? SDL_BLENDMODE_NONE : SDL_BLENDMODE_BLEND);
      SDL_SetRenderDrawColor(_renderer, c[0].r, c[0].g, c[0].b, c[0].a);
      SDL_RenderFillRectF(_renderer, &dst);
      continue;
    }
    // Texture coordinates: u of the left and right edges, v of the top and bottom edges on screen.
    const bool leftIsBl = c[0].x <= c[2].x;
    // A mirrored quad can have its "left" corners on the right of the screen. With c[0].x = 100
    // and c[2].x = 50, the left edge's u comes from c[2].
    const float uLeft = leftIsBl ? c[0].u : c[2].u, uRight = leftIsBl ? c[2].u : c[0].u;
    const bool topIsTl = c[1].y <= c[0].y;
    const float vTop = topIsTl ? c[1].v : c[0].v, vBottom = topIsTl ? c[0].v : c[1].v;
    // The source rectangle can't have a negative size, so coordinates that run backwards are put
    // in order below and the mirroring is passed as a flip.
    int flip = SDL_FLIP_NONE;
    if (uLeft > uRight) flip |= SDL_FLIP_HORIZONTAL;
    if (vTop > vBottom) flip |= SDL_FLIP_VERTICAL;
    // Scales 0 to 1 coordinates to texels: u from 0.25 to 0.5 in a texture 256 wide gives 64 to
    // 128, so src.x = 64 and src.w = 64.
    const float su0 = std::min(uLeft, uRight) * tw, su1 = std::max(uLeft, uRight) * tw;
    const float sv0 = std::min(vTop, vBottom) * th, sv1 = std::max(vTop, vBottom) * th;
    SDL_Rect src{static_cast<int>(std::lround(su0)), static_cast<int>(std::lround(sv0)), 0, 0};
    // Both edges are rounded before subtracting, so quads that share an edge in the texture round
    // it alike. Edges at 10.2 and 10.4 both round to 10, and the minimum of 1 still leaves a texel
    // to draw.
    src.w = std::max(1, static_cast<int>(std::lround(su1)) - src.x);
    src.h = std::max(1, static_cast<int>(std::lround(sv1)) - src.y);
    // The tint stays on the texture between calls, so it is set again for each quad.
    SDL_SetTextureColorMod(tex, c[0].r, c[0].g, c[0].b);
    SDL_SetTextureAlphaMod(tex, c[0].a);
    SDL_RenderCopyExF(_renderer, tex, &src, &dst, 0, nullptr, static_cast<SDL_RendererFlip>(flip));
  }
}

bool SdlRendererWindow::SavePng(const std::string& path) {
  std::vector<std::uint8_t> rgba;
  if (!ReadPixels(rgba)) return false;
  // The surface uses rgba's memory without copying it, so the vector must outlive the surface,
  // which is freed before returning.
  SDL_Surface* s =
      SDL_CreateRGBSurfaceWithFormatFrom(rgba.data(), _width, _height, 32, _width * 4, SDL_PIXELFORMAT_RGBA32);
  if (!s) return false;
  const bool ok = IMG_SavePNG(s, path.c_str()) == 0;
  if (!ok) base::Log::Error("[Renderer] Can not write {0}: {1}", path, IMG_GetError());
  SDL_FreeSurface(s);
  return ok;
}

}  // namespace sdl
}  // namespace platform
