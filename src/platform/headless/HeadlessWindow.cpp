// Headless drawing: a software renderer on an offscreen surface. Needs no video driver, so tests run
// in parallel without a display; input comes only from injection.
#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <unordered_map>

#include "base/Log.h"
#include "platform/headless/HeadlessWindow.h"
#include "platform/sdl/SdlRenderer.h"

namespace platform::headless {
namespace {

class HeadlessWindow final : public sdl::SdlRendererWindow {
 public:
  HeadlessWindow(int width, int height) {
    _keepPixels = true;
    _width = width;
    _height = height;
    _surface = SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_RGBA32);
    if (!_surface) {
      base::Log::Error("[Renderer] Can not create the offscreen surface: {0}", SDL_GetError());
      return;
    }
    _renderer = SDL_CreateSoftwareRenderer(_surface);
    if (!_renderer) base::Log::Error("[Renderer] Can not create the software renderer: {0}", SDL_GetError());
  }
  ~HeadlessWindow() override {
    DestroyAllTextures();
    if (_renderer) SDL_DestroyRenderer(_renderer);
    if (_surface) SDL_FreeSurface(_surface);
  }
  int Width() const override { return _width; }
  int Height() const override { return _height; }
  bool Headless() const override { return true; }
  bool PollEvents() override { return true; }
  void Present() override {
    if (_renderer) SDL_RenderPresent(_renderer);
  }
  FrameRows Rows() {
    if (!_surface) return {};
    if (_renderer) SDL_RenderFlush(_renderer);
    return {static_cast<const std::uint8_t*>(_surface->pixels), _surface->pitch, _width, _height};
  }

  bool ReadPixels(std::vector<std::uint8_t>& rgba) override {
    if (!_surface) return false;
    if (_renderer) SDL_RenderFlush(_renderer);  // a queued clear of a changed rectangle
    rgba.resize(static_cast<std::size_t>(_width) * _height * 4);
    SDL_LockSurface(_surface);
    for (int y = 0; y < _height; ++y)
      std::memcpy(rgba.data() + static_cast<std::size_t>(y) * _width * 4,
                  static_cast<const std::uint8_t*>(_surface->pixels) + static_cast<std::size_t>(y) * _surface->pitch,
                  static_cast<std::size_t>(_width) * 4);
    SDL_UnlockSurface(_surface);
    return true;
  }

  bool ReadPixelsRegion(std::vector<std::uint8_t>& rgba, const IntRect& region) override {
    if (!_surface) return false;
    if (_renderer) SDL_RenderFlush(_renderer);
    const std::size_t size = static_cast<std::size_t>(_width) * _height * 4;
    if (rgba.size() != size) return ReadPixels(rgba);
    const int x0 = std::max(0, region.x), x1 = std::min(_width, region.x + region.width);
    const int y0 = std::max(0, region.y), y1 = std::min(_height, region.y + region.height);
    SDL_LockSurface(_surface);
    for (int y = y0; y < y1 && x0 < x1; ++y)
      std::memcpy(
          rgba.data() + (static_cast<std::size_t>(y) * _width + x0) * 4,
          static_cast<const std::uint8_t*>(_surface->pixels) + static_cast<std::size_t>(y) * _surface->pitch + x0 * 4,
          static_cast<std::size_t>(x1 - x0) * 4);
    SDL_UnlockSurface(_surface);
    return true;
  }

  // A cover fading over a still scene (a popup's, a scene's) changes every pixel each frame, the quads
  // under it none: their pixels are kept once, and a frame is those pixels with the cover blended over
  // them in one pass, then what lies above it.
  void Render(const Color& clear, const RenderVertex* vertices, const int* indices, const RenderBatch* batches,
              std::size_t batchCount, const FrameDamage& damage) override {
    if (!_renderer || !_surface) return;
    const int stable = damage.stableQuads;
    if (stable < _baseQuads) _baseQuads = 0;  // something under the kept pixels changed
    if (damage.full && stable >= kMinBaseQuads && stable > _baseQuads)
      KeepBase(clear, vertices, indices, batches, batchCount, stable);
    if (_baseQuads == 0) {
      sdl::SdlRendererWindow::Render(clear, vertices, indices, batches, batchCount, damage);
      return;
    }
    SplitAt(batches, batchCount, _baseQuads, _tail, true);
    if (damage.full) {
      DrawOverBase(clear, vertices, indices, {0, 0, _width, _height}, true);
      return;
    }
    for (int i = 0; i < damage.count; ++i) {
      const IntRect& d = damage.rects[i];
      const int x0 = std::max(0, d.x), y0 = std::max(0, d.y);
      const int x1 = std::min(_width, d.x + d.width), y1 = std::min(_height, d.y + d.height);
      if (x0 < x1 && y0 < y1) DrawOverBase(clear, vertices, indices, {x0, y0, x1 - x0, y1 - y0}, false);
    }
  }

  // SDL's software fills and blits cost microseconds per call, too slow for a board of 900 cells, so
  // every quad is drawn here straight into the surface from the textures' kept pixels: axis-aligned
  // ones as spans, rotated ones as two triangles. Only a texture this window never had goes to SDL.
  void DrawQuads(int textureId, const RenderVertex* v, int count, const IntRect* clip) override {
    SDL_RenderFlush(_renderer);
    int tw = 0, th = 0;
    bool linear = false;
    const std::vector<std::uint8_t>* texels = textureId ? TexturePixels(textureId, &tw, &th, &linear) : nullptr;
    if (textureId && !texels) {
      sdl::SdlRendererWindow::DrawQuads(textureId, v, count, clip);
      return;
    }
    for (int q = 0; q + 3 < count; q += 4) {
      const RenderVertex* c = v + q;
      if (!OnScreenish(c)) continue;
      const bool aligned = Aligned(c);
      if (!aligned) {
        // SDL's triangle blitter loses one-texel regions (9-slice borders); rasterise here instead.
        const std::uint32_t* tiles = texels ? Tiles(textureId, *texels, tw, th) : nullptr;
        Triangle(c[0], c[1], c[2], texels, tiles, tw, th, clip);
        Triangle(c[0], c[2], c[3], texels, tiles, tw, th, clip);
        continue;
      }
      Fill(c, texels, tw, th, linear, clip);
    }
  }

  void UpdateTexture(int id, const std::uint8_t* rgba, const IntRect& region) override {
    _tiles.erase(id);
    sdl::SdlRendererWindow::UpdateTexture(id, rgba, region);
  }
  void DestroyTexture(int id) override {
    _tiles.erase(id);
    sdl::SdlRendererWindow::DestroyTexture(id);
  }

 private:
  // Fewer quads than this under a cover cost less to draw again than to keep (a backdrop alone).
  static constexpr int kMinBaseQuads = 3;

  // The batches before quad `quad` (head) or from it on (tail).
  static void SplitAt(const RenderBatch* batches, std::size_t count, int quad, std::vector<RenderBatch>& out,
                      bool tail) {
    out.clear();
    int seen = 0;
    for (std::size_t i = 0; i < count; ++i) {
      RenderBatch b = batches[i];
      const int quads = b.vertexCount / 4;
      const int cut = std::clamp(quad - seen, 0, quads);
      seen += quads;
      if (tail) {
        if (cut == quads) continue;
        b.firstVertex += cut * 4;
        b.vertexCount -= cut * 4;
        b.firstIndex += cut * 6;
        b.indexCount -= cut * 6;
      } else {
        if (cut == 0) break;
        b.vertexCount = cut * 4;
        b.indexCount = cut * 6;
      }
      out.push_back(b);
    }
  }

  // Draws the first `quads` quads over the whole surface and keeps the pixels.
  void KeepBase(const Color& clear, const RenderVertex* vertices, const int* indices, const RenderBatch* batches,
                std::size_t batchCount, int quads) {
    SplitAt(batches, batchCount, quads, _head, false);
    if (_baseQuads > 0) {
      // The kept pixels grow: only the quads between are drawn over them.
      SplitAt(_head.data(), _head.size(), _baseQuads, _tail, true);
      CopyRows(_base.data(), {0, 0, _width, _height});
      RenderRegion(clear, vertices, indices, _tail.data(), _tail.size(), nullptr, true);
    } else {
      RenderRegion(clear, vertices, indices, _head.data(), _head.size(), nullptr);
    }
    SDL_RenderFlush(_renderer);
    const std::size_t size = static_cast<std::size_t>(_surface->pitch) * _height;
    _base.resize(size);  // once: the capacity stays
    std::memcpy(_base.data(), _surface->pixels, size);
    _baseQuads = quads;
  }

  // Kept pixels into the surface inside r.
  void CopyRows(const std::uint8_t* from, const IntRect& r) {
    auto* pixels = static_cast<std::uint8_t*>(_surface->pixels);
    const std::size_t pitch = static_cast<std::size_t>(_surface->pitch);
    for (int y = r.y; y < r.y + r.height; ++y)
      std::memcpy(pixels + y * pitch + r.x * 4, from + y * pitch + r.x * 4, static_cast<std::size_t>(r.width) * 4);
  }

  // The frame inside r from the kept pixels and the quads above them (_tail).
  void DrawOverBase(const Color& clear, const RenderVertex* vertices, const int* indices, const IntRect& r,
                    bool whole) {
    const IntRect* region = whole ? nullptr : &r;
    // An opaque quad above over all of r hides the kept pixels: drawn as ever from it.
    for (const RenderBatch& b : _tail) {
      if (b.texture != 0 || b.clip) continue;
      for (int q = 0; q < b.vertexCount / 4; ++q)
        if (Covers(vertices + b.firstVertex + q * 4, r)) {
          RenderRegion(clear, vertices, indices, _tail.data(), _tail.size(), region);
          return;
        }
    }
    SDL_RenderFlush(_renderer);
    const RenderBatch* first = _tail.empty() ? nullptr : &_tail.front();
    const RenderVertex* c = first ? vertices + first->firstVertex : nullptr;
    if (first && first->texture == 0 && !first->clip && first->vertexCount >= 4 && Aligned(c) && Spans(c, r)) {
      // The cover: blended over the kept pixels as they are copied.
      const std::uint32_t s = c[0].r | (c[0].g << 8) | (c[0].b << 16) | (static_cast<std::uint32_t>(c[0].a) << 24);
      auto* pixels = static_cast<std::uint8_t*>(_surface->pixels);
      const std::size_t pitch = static_cast<std::size_t>(_surface->pitch);
      for (int y = r.y; y < r.y + r.height; ++y) {
        const auto* from = reinterpret_cast<const std::uint32_t*>(_base.data() + y * pitch) + r.x;
        auto* to = reinterpret_cast<std::uint32_t*>(pixels + y * pitch) + r.x;
        OverRow(s, from, to, r.width);
      }
      _cut.assign(_tail.begin(), _tail.end());
      _cut.front().firstVertex += 4;
      _cut.front().vertexCount -= 4;
      _cut.front().firstIndex += 6;
      _cut.front().indexCount -= 6;
      RenderRegion(clear, vertices, indices, _cut.data(), _cut.size(), region, true);
      return;
    }
    CopyRows(_base.data(), r);
    RenderRegion(clear, vertices, indices, _tail.data(), _tail.size(), region, true);
  }

  // Whether an axis-aligned quad spans every pixel centre of r.
  static bool Spans(const RenderVertex* c, const IntRect& r) {
    const float x0 = std::min(c[0].x, c[2].x), x1 = std::max(c[0].x, c[2].x);
    const float y0 = std::min(c[0].y, c[1].y), y1 = std::max(c[0].y, c[1].y);
    return x0 <= r.x + 0.5f && y0 <= r.y + 0.5f && x1 > r.x + r.width - 0.5f && y1 > r.y + r.height - 0.5f;
  }

  // to = s over from, for n pixels: Over with the source's alpha fixed, so the loop has no branches.
  static void OverRow(std::uint32_t s, const std::uint32_t* from, std::uint32_t* to, int n) {
    const std::uint32_t a = s >> 24;
    if (a == 0) {
      std::memcpy(to, from, static_cast<std::size_t>(n) * 4);
      return;
    }
    if (a == 255) {
      std::fill(to, to + n, s);
      return;
    }
    const std::uint32_t ia = 255 - a;
    const std::uint32_t srb = (s & 0x00FF00FFu) * a + 0x00800080u;
    const std::uint32_t sga = (((s >> 8) & 0xFFu) | 0x00FF0000u) * a + 0x00800080u;
    // Four pixels at a time in the compiler's vectors, one channel per 16-bit lane: no sum below
    // reaches 65536, so each lane is the scalar half-word below, and 16-bit products are one
    // instruction where 32-bit ones are not (plain x86-64).
    const Lanes m = {0x00FF00FFu, 0x00FF00FFu, 0x00FF00FFu, 0x00FF00FFu};
    const Lanes vrb = {srb, srb, srb, srb}, vga = {sga, sga, sga, sga};
    const auto via = static_cast<std::uint16_t>(ia);
    int i = 0;
    for (; i + 4 <= n; i += 4) {
      Lanes d;
      std::memcpy(&d, from + i, sizeof d);
      Halves rb = reinterpret_cast<Halves>(d & m) * via + reinterpret_cast<Halves>(vrb);
      rb = (rb + (rb >> 8)) >> 8;
      Halves ga = reinterpret_cast<Halves>((d >> 8) & m) * via + reinterpret_cast<Halves>(vga);
      ga = (ga + (ga >> 8)) >> 8;
      const Lanes out = reinterpret_cast<Lanes>(rb) | (reinterpret_cast<Lanes>(ga) << 8);
      std::memcpy(to + i, &out, sizeof out);
    }
    for (; i < n; ++i) {
      const std::uint32_t d = from[i];
      std::uint32_t rb = (d & 0x00FF00FFu) * ia + srb;
      rb = ((rb + ((rb >> 8) & 0x00FF00FFu)) >> 8) & 0x00FF00FFu;
      std::uint32_t ga = ((d >> 8) & 0x00FF00FFu) * ia + sga;
      ga = ((ga + ((ga >> 8) & 0x00FF00FFu)) >> 8) & 0x00FF00FFu;
      to[i] = rb | (ga << 8);
    }
  }

  static bool Near(float a, float b) { return std::fabs(a - b) < 1e-3f; }
  // Corners far outside any screen (or not numbers) would overflow the pixel maths; such quads are
  // invisible anyway.
  static bool OnScreenish(const RenderVertex* c) {
    constexpr float kLimit = 1e6f;
    for (int i = 0; i < 4; ++i)
      if (!(std::fabs(c[i].x) < kLimit && std::fabs(c[i].y) < kLimit) || !std::isfinite(c[i].u) ||
          !std::isfinite(c[i].v))
        return false;
    return true;
  }
  static bool Aligned(const RenderVertex* c) {
    auto sameColor = [](const RenderVertex& a, const RenderVertex& b) {
      return a.r == b.r && a.g == b.g && a.b == b.b && a.a == b.a;
    };
    return Near(c[0].x, c[1].x) && Near(c[2].x, c[3].x) && Near(c[1].y, c[2].y) && Near(c[0].y, c[3].y) &&
           Near(c[0].u, c[1].u) && Near(c[2].u, c[3].u) && Near(c[1].v, c[2].v) && Near(c[0].v, c[3].v) &&
           sameColor(c[0], c[1]) && sameColor(c[0], c[2]) && sameColor(c[0], c[3]);
  }

  // Exact x / 255 rounded, for x in 0 .. 65535.
  static std::uint32_t Div255(std::uint32_t x) { return (x + 128 + ((x + 128) >> 8)) >> 8; }

  // Source-over blending, the same as SDL_BLENDMODE_BLEND.
  static void Blend(std::uint8_t* d, std::uint32_t r, std::uint32_t g, std::uint32_t b, std::uint32_t a) {
    // The two ends are shortcuts: zero alpha leaves the pixel alone, full alpha replaces it
    // without reading it.
    if (a == 0) return;
    if (a == 255) {
      d[0] = static_cast<std::uint8_t>(r);
      d[1] = static_cast<std::uint8_t>(g);
      d[2] = static_cast<std::uint8_t>(b);
      d[3] = 255;
      return;
    }
    // The weights a and ia add up to 255, so each sum stays within 255 * 255 = 65025, inside
    // Div255's range. Example: 200 over 100 at alpha 128 is 25600 + 12700 = 38300, which gives
    // 150.
    const std::uint32_t ia = 255 - a;
    d[0] = static_cast<std::uint8_t>(Div255(r * a + d[0] * ia));
    d[1] = static_cast<std::uint8_t>(Div255(g * a + d[1] * ia));
    d[2] = static_cast<std::uint8_t>(Div255(b * a + d[2] * ia));
    // Cannot pass 255: the second term is at most 255 - a.
    d[3] = static_cast<std::uint8_t>(a + Div255(d[3] * ia));
  }

  // A triangle with interpolated colour and texture coordinates (nearest texel), pixel centres
  // sampled with the top-left rule so the two halves of a quad never both cover a pixel.
  void Triangle(RenderVertex a, RenderVertex b, RenderVertex c, const std::vector<std::uint8_t>* texels,
                const std::uint32_t* tiles, int tw, int th, const IntRect* clip) {
    auto edge = [](const RenderVertex& p, const RenderVertex& q, float x, float y) {
      return (q.x - p.x) * (y - p.y) - (q.y - p.y) * (x - p.x);
    };
    float area = edge(a, b, c.x, c.y);
    if (std::fabs(area) < 1e-6f) return;
    if (area < 0) {
      std::swap(b, c);
      area = -area;
    }
    // With y down and this winding, an edge is "top" when flat and going right, "left" when going up.
    auto topLeft = [](const RenderVertex& p, const RenderVertex& q) {
      const float dx = q.x - p.x, dy = q.y - p.y;
      return (dy == 0 && dx < 0) || dy > 0;
    };
    const bool tl0 = topLeft(b, c), tl1 = topLeft(c, a), tl2 = topLeft(a, b);
    int cx0 = 0, cy0 = 0, cx1 = _width, cy1 = _height;
    if (clip) {
      cx0 = std::max(cx0, clip->x);
      cy0 = std::max(cy0, clip->y);
      cx1 = std::min(cx1, clip->x + clip->width);
      cy1 = std::min(cy1, clip->y + clip->height);
    }
    const int x0 = std::max(cx0, static_cast<int>(std::floor(std::min({a.x, b.x, c.x}))));
    const int x1 = std::min(cx1, static_cast<int>(std::ceil(std::max({a.x, b.x, c.x}))));
    const int y0 = std::max(cy0, static_cast<int>(std::floor(std::min({a.y, b.y, c.y}))));
    const int y1 = std::min(cy1, static_cast<int>(std::ceil(std::max({a.y, b.y, c.y}))));
    auto* pixels = static_cast<std::uint8_t*>(_surface->pixels);
    const int pitch = _surface->pitch;
    const float inv = 1.0f / area;
    const bool flat =
        a.r == b.r && a.r == c.r && a.g == b.g && a.g == c.g && a.b == b.b && a.b == c.b && a.a == b.a && a.a == c.a;
    // Along a row each edge function is linear in x: the pixels inside lie between where the three
    // cross zero. The span is widened by a pixel and each pixel still tested, so rounding here never
    // decides coverage and a clipped redraw gives the same pixels as a whole one.
    // Edge functions, barycentric weights and texture coordinates are affine in the pixel centre:
    // each is m px + k with k set per row, computed from the pixel's own position so that a clipped
    // redraw gives the same pixels as a whole one.
    const RenderVertex* from[3] = {&b, &c, &a};
    const RenderVertex* to[3] = {&c, &a, &b};
    float m[3];
    for (int e = 0; e < 3; ++e) m[e] = -(to[e]->y - from[e]->y);
    const float mu = (a.u * m[0] + b.u * m[1] + c.u * m[2]) * inv * tw;
    const float mv = (a.v * m[0] + b.v * m[1] + c.v * m[2]) * inv * th;
    const std::uint32_t tint = a.r | (a.g << 8) | (a.b << 16) | (static_cast<std::uint32_t>(a.a) << 24);
    const Lanes tintRb = Broadcast(a.r | a.b << 16), tintGa = Broadcast(a.g | a.a << 16);
    const std::uint8_t* tex = texels ? texels->data() : nullptr;
    for (int y = y0; y < y1; ++y) {
      auto* row = reinterpret_cast<std::uint32_t*>(pixels + static_cast<std::size_t>(y) * pitch);
      const float py = y + 0.5f;
      float k[3];
      float lo = static_cast<float>(x0), hi = static_cast<float>(x1);
      // Pixels 1.5 px or more inside every edge are covered whatever the rounding: no tests there.
      // Like the span, this is the row's alone, never the clip's.
      float inLo = lo, inHi = hi;
      bool empty = false, tests = false;  // tests: some edge too flat to trust a margin along the row
      for (int e = 0; e < 3; ++e) {
        const RenderVertex &p = *from[e], &q = *to[e];
        k[e] = (q.x - p.x) * (py - p.y) - m[e] * p.x;
        // The row's pixels inside lie between where the edges cross zero; widened by a pixel, as
        // each pixel is still tested and rounding here must never decide.
        const bool steep = std::fabs(m[e]) > 1e-5f * (std::fabs(k[e]) + std::fabs(m[e]) * (_width + 1.0f)) + 1e-4f;
        if (m[e] > 0) {
          lo = std::max(lo, -k[e] / m[e] - 0.5f);
          inLo = std::max(inLo, -k[e] / m[e] + 1.0f);
          tests |= !steep;
        } else if (m[e] < 0) {
          hi = std::min(hi, -k[e] / m[e] + 0.5f);
          inHi = std::min(inHi, -k[e] / m[e] - 2.0f);
          tests |= !steep;
        } else if (k[e] < 0) {
          empty = true;
        } else if (k[e] == 0) {
          tests = true;  // on the edge all along: the top-left rule decides
        }
      }
      if (empty || !(lo <= hi)) continue;
      const int sx0 = std::max(x0, static_cast<int>(std::floor(lo)) - 1);
      const int sx1 = std::min(x1, static_cast<int>(std::ceil(hi)) + 1);
      const int ix0 = tests ? sx1 : std::clamp(static_cast<int>(std::ceil(inLo)), sx0, sx1);
      const int ix1 = tests ? sx1 : std::clamp(static_cast<int>(std::floor(inHi)) + 1, ix0, sx1);
      const float ku = (a.u * k[0] + b.u * k[1] + c.u * k[2]) * inv * tw;
      const float kv = (a.v * k[0] + b.v * k[1] + c.v * k[2]) * inv * th;
      auto shade = [&](int x, float px, float w0, float w1, float w2) {
        std::uint32_t s = tint;
        if (!flat) {
          const float l0 = w0 * inv, l1 = w1 * inv, l2 = w2 * inv;
          auto lerp = [&](float va, float vb, float vc) { return va * l0 + vb * l1 + vc * l2; };
          s = static_cast<std::uint32_t>(lerp(a.r, b.r, c.r) + 0.5f) |
              static_cast<std::uint32_t>(lerp(a.g, b.g, c.g) + 0.5f) << 8 |
              static_cast<std::uint32_t>(lerp(a.b, b.b, c.b) + 0.5f) << 16 |
              static_cast<std::uint32_t>(lerp(a.a, b.a, c.a) + 0.5f) << 24;
        }
        if (tex) {
          // Truncation clamped is the floor clamped: below zero both give the first texel.
          const int ix = std::clamp(static_cast<int>(mu * px + ku), 0, tw - 1);
          const int iy = std::clamp(static_cast<int>(mv * px + kv), 0, th - 1);
          const std::uint32_t t =
              tiles ? tiles[TileIndex(ix, iy, tw)] : Texel(tex + (static_cast<std::size_t>(iy) * tw + ix) * 4);
          if ((t >> 24) == 0) return;
          s = s == 0xFFFFFFFFu ? t : Tint(t, s & 0xFF, (s >> 8) & 0xFF, (s >> 16) & 0xFF, s >> 24);
        }
        row[x] = Over(s, row[x]);
      };
      auto tested = [&](int from, int to) {
        for (int x = from; x < to; ++x) {
          const float px = x + 0.5f;
          const float w0 = m[0] * px + k[0], w1 = m[1] * px + k[1], w2 = m[2] * px + k[2];
          if (w0 < 0 || w1 < 0 || w2 < 0) continue;
          if ((w0 == 0 && !tl0) || (w1 == 0 && !tl1) || (w2 == 0 && !tl2)) continue;
          shade(x, px, w0, w1, w2);
        }
      };
      tested(sx0, ix0);
      int x = ix0;
      if (flat && tex) {
        // A turned picture in one colour (the halo's rays, a comet): four pixels at a time as Fill
        // does, without shade's branches per pixel. Each lane's texel coordinates come from the
        // same operations as shade's, so it reads the very texel shade would and blends it the same.
        const Floats vmu = {mu, mu, mu, mu}, vku = {ku, ku, ku, ku}, vmv = {mv, mv, mv, mv}, vkv = {kv, kv, kv, kv};
        const Ints lastX = {tw - 1, tw - 1, tw - 1, tw - 1}, lastY = {th - 1, th - 1, th - 1, th - 1};
        const Ints zero = {0, 0, 0, 0};
        const int across = (tw + 7) >> 3;
        for (; x + 4 <= ix1; x += 4) {
          const float fx = static_cast<float>(x);
          const Floats px = Floats{fx, fx, fx, fx} + Floats{0.5f, 1.5f, 2.5f, 3.5f};
          Ints ix = __builtin_convertvector(vmu * px + vku, Ints);
          Ints iy = __builtin_convertvector(vmv * px + vkv, Ints);
          ix = ix < zero ? zero : ix;
          ix = ix > lastX ? lastX : ix;
          iy = iy < zero ? zero : iy;
          iy = iy > lastY ? lastY : iy;
          Ints at;
          if (tiles)
            at = (((iy >> 3) * across + (ix >> 3)) << 6) | ((iy & 7) << 3) | (ix & 7);
          else
            at = iy * tw + ix;
          auto texel = [&](int lane) {
            return tiles ? tiles[static_cast<std::size_t>(at[lane])]
                         : Texel(tex + static_cast<std::size_t>(at[lane]) * 4);
          };
          Lanes t = {texel(0), texel(1), texel(2), texel(3)};
          if (((t[0] | t[1] | t[2] | t[3]) >> 24) == 0) continue;  // clear texels leave the pixels be
          if (tint != 0xFFFFFFFFu) t = TintLanes(t, tintRb, tintGa);
          Lanes d;
          std::memcpy(&d, row + x, sizeof d);
          const Lanes out = OverLanes(t, d);
          std::memcpy(row + x, &out, sizeof out);
        }
      }
      for (; x < ix1; ++x) {
        const float px = x + 0.5f;
        if (flat)
          shade(x, px, 0, 0, 0);
        else
          shade(x, px, m[0] * px + k[0], m[1] * px + k[1], m[2] * px + k[2]);
      }
      tested(ix1, sx1);
    }
  }

  void Fill(const RenderVertex* c, const std::vector<std::uint8_t>* texels, int tw, int th, bool linear,
            const IntRect* clip) {
    const float x0 = std::min(c[0].x, c[2].x), x1 = std::max(c[0].x, c[2].x);
    const float y0 = std::min(c[0].y, c[1].y), y1 = std::max(c[0].y, c[1].y);
    // Pixels whose centres lie inside the quad.
    int px0 = static_cast<int>(std::ceil(x0 - 0.5f)), px1 = static_cast<int>(std::ceil(x1 - 0.5f));
    int py0 = static_cast<int>(std::ceil(y0 - 0.5f)), py1 = static_cast<int>(std::ceil(y1 - 0.5f));
    int cx0 = 0, cy0 = 0, cx1 = _width, cy1 = _height;
    if (clip) {
      cx0 = std::max(cx0, clip->x);
      cy0 = std::max(cy0, clip->y);
      cx1 = std::min(cx1, clip->x + clip->width);
      cy1 = std::min(cy1, clip->y + clip->height);
    }
    const int sx0 = std::max(px0, cx0), sx1 = std::min(px1, cx1);
    const int sy0 = std::max(py0, cy0), sy1 = std::min(py1, cy1);
    if (sx0 >= sx1 || sy0 >= sy1) return;
    auto* pixels = static_cast<std::uint8_t*>(_surface->pixels);
    const int pitch = _surface->pitch;
    const std::uint32_t cr = c[0].r, cg = c[0].g, cb = c[0].b, ca = c[0].a;
    if (!texels && ca == 255) {
      const std::uint32_t value = cr | (cg << 8) | (cb << 16) | (0xFFu << 24);  // RGBA32 byte order
      for (int y = sy0; y < sy1; ++y) {
        auto* row = reinterpret_cast<std::uint32_t*>(pixels + static_cast<std::size_t>(y) * pitch);
        std::fill(row + sx0, row + sx1, value);
      }
      return;
    }
    if (!texels) {
      if (ca == 0) return;
      // A translucent cover: the same colour over every pixel, blended a word at a time.
      const std::uint32_t s = cr | (cg << 8) | (cb << 16) | (ca << 24);
      for (int y = sy0; y < sy1; ++y) {
        auto* row = reinterpret_cast<std::uint32_t*>(pixels + static_cast<std::size_t>(y) * pitch);
        OverRow(s, row + sx0, row + sx0, sx1 - sx0);
      }
      return;
    }
    const bool leftIsFirst = c[0].x <= c[2].x;
    const float uL = leftIsFirst ? c[0].u : c[2].u, uR = leftIsFirst ? c[2].u : c[0].u;
    const bool topIsTl = c[1].y <= c[0].y;
    const float vT = topIsTl ? c[1].v : c[0].v, vB = topIsTl ? c[0].v : c[1].v;
    const float w = std::max(x1 - x0, 1e-6f), h = std::max(y1 - y0, 1e-6f);
    const std::uint8_t* tex = texels->data();
    // Bilinear only when the picture is magnified: shrinking without mipmaps gains little from it
    // and a texel per pixel samples exactly.
    const float texW = std::fabs(uR - uL) * tw, texH = std::fabs(vB - vT) * th;
    const bool bilinear = linear && (w > texW + 0.5f || h > texH + 0.5f);
    if (tw == 1 && th == 1) {
      // A one-pixel texture is a tinted solid colour.
      FillTinted(c, tex, clip);
      return;
    }
    // Per-column texel indices and weights (8-bit fixed point), computed once per quad.
    const int cols = sx1 - sx0;
    _colIndex0.resize(cols);
    _colIndex1.resize(cols);
    _colWeight.resize(cols);
    for (int i = 0; i < cols; ++i) {
      const float u = uL + (uR - uL) * ((sx0 + i + 0.5f - x0) / w);
      const float tx = u * tw - (bilinear ? 0.5f : 0.0f);
      const int ix = static_cast<int>(std::floor(tx));
      _colIndex0[i] = std::clamp(ix, 0, tw - 1) * 4;
      _colIndex1[i] = std::clamp(ix + 1, 0, tw - 1) * 4;
      _colWeight[i] = bilinear ? static_cast<int>((tx - ix) * 256.0f) : 0;
    }
    auto rowOf = [&](int y) {
      const float v = vT + (vB - vT) * ((y + 0.5f - y0) / h);
      return static_cast<int>(std::floor(v * th - (bilinear ? 0.5f : 0.0f)));
    };
    if (UniformRegion(tex, tw, th, rowOf(sy0), rowOf(sy1 - 1), bilinear)) {
      // Every sample is the same texel (the middle of a stretched panel): a solid fill gives the
      // same pixels without sampling each one.
      FillTinted(c, tex + _colIndex0[0] + static_cast<std::size_t>(std::clamp(rowOf(sy0), 0, th - 1)) * tw * 4, clip);
      return;
    }
    const bool tinted = (cr & cg & cb & ca) != 255;
    // The pixel loop once per kind of quad, so it tests neither per pixel (text and faded panels are
    // most of what a popup's fade draws).
    const Lanes tintRb = Broadcast(cr | cb << 16), tintGa = Broadcast(cg | ca << 16);
    auto rows = [&]<bool kBilinear, bool kTinted>() {
      const int* index0 = _colIndex0.data();
      const int* index1 = _colIndex1.data();
      const int* weight = _colWeight.data();
      for (int y = sy0; y < sy1; ++y) {
        auto* row = reinterpret_cast<std::uint32_t*>(pixels + static_cast<std::size_t>(y) * pitch) + sx0;
        const float v = vT + (vB - vT) * ((y + 0.5f - y0) / h);
        const float ty = v * th - (kBilinear ? 0.5f : 0.0f);
        const int iy = static_cast<int>(std::floor(ty));
        const std::uint8_t* r0 = tex + static_cast<std::size_t>(std::clamp(iy, 0, th - 1)) * tw * 4;
        const std::uint8_t* r1 = tex + static_cast<std::size_t>(std::clamp(iy + 1, 0, th - 1)) * tw * 4;
        const std::uint32_t wy = kBilinear ? static_cast<std::uint32_t>((ty - iy) * 256.0f) : 0;
        auto sample = [&](int i) {
          std::uint32_t s = Texel(r0 + index0[i]);
          if constexpr (kBilinear) {
            const std::uint32_t wx = static_cast<std::uint32_t>(weight[i]);
            s = Lerp(Lerp(s, Texel(r0 + index1[i]), wx), Lerp(Texel(r1 + index0[i]), Texel(r1 + index1[i]), wx), wy);
          }
          return s;
        };
        int i = 0;
        for (; i + 4 <= cols; i += 4) {
          Lanes s = {sample(i), sample(i + 1), sample(i + 2), sample(i + 3)};
          if constexpr (kTinted) s = TintLanes(s, tintRb, tintGa);
          Lanes d;
          std::memcpy(&d, row + i, sizeof d);
          const Lanes out = OverLanes(s, d);
          std::memcpy(row + i, &out, sizeof out);
        }
        for (; i < cols; ++i) {
          std::uint32_t s = sample(i);
          if constexpr (kTinted) s = Tint(s, cr, cg, cb, ca);
          row[i] = Over(s, row[i]);
        }
      }
    };
    if (bilinear)
      tinted ? rows.template operator()<true, true>() : rows.template operator()<true, false>();
    else
      tinted ? rows.template operator()<false, true>() : rows.template operator()<false, false>();
  }

  static std::uint32_t Texel(const std::uint8_t* t) {
    std::uint32_t v;
    std::memcpy(&v, t, 4);
    return v;
  }

  // The pixel loops below work on RGBA32 words two channels at a time (red with blue, green with
  // alpha, 16 bits each), the bytes the per-channel Blend and Div255 give.

  // p towards q by w / 256 (w in 0 .. 256), rounded.
  static std::uint32_t Lerp(std::uint32_t p, std::uint32_t q, std::uint32_t w) {
    const std::uint32_t iw = 256 - w;
    const std::uint32_t rb = (((p & 0x00FF00FFu) * iw + (q & 0x00FF00FFu) * w + 0x00800080u) >> 8) & 0x00FF00FFu;
    const std::uint32_t ga =
        ((((p >> 8) & 0x00FF00FFu) * iw + ((q >> 8) & 0x00FF00FFu) * w + 0x00800080u) >> 8) & 0x00FF00FFu;
    return rb | (ga << 8);
  }

  // Four pixels in the compiler's vectors; as Halves, one channel per 16-bit lane (red and blue of
  // the masked word, or green and alpha of the word shifted by 8). The sums below never reach 65536,
  // so each lane is the scalar functions' half-word and the results are theirs bit for bit; 16-bit
  // products are one instruction on plain x86-64, 32-bit ones are not.
  using Lanes = std::uint32_t __attribute__((vector_size(16)));
  using Halves = std::uint16_t __attribute__((vector_size(16)));
  using Floats = float __attribute__((vector_size(16)));
  using Ints = std::int32_t __attribute__((vector_size(16)));
  static Lanes Broadcast(std::uint32_t v) { return Lanes{v, v, v, v}; }
  static Halves AsHalves(Lanes v) { return reinterpret_cast<Halves>(v); }
  static Lanes AsLanes(Halves v) { return reinterpret_cast<Lanes>(v); }
  // Tint of four pixels; rb, ga: the colour's red | blue << 16 and green | alpha << 16 in each lane.
  static Lanes TintLanes(Lanes t, Lanes rb, Lanes ga) {
    const Lanes m = Broadcast(0x00FF00FFu);
    auto div255 = [](Halves x) {
      x += 128;
      return (x + (x >> 8)) >> 8;
    };
    return AsLanes(div255(AsHalves(t & m) * AsHalves(rb))) | AsLanes(div255(AsHalves((t >> 8) & m) * AsHalves(ga)))
                                                                 << 8;
  }
  // Over of four pixels. Without Over's two shortcuts: its sum gives d at alpha 0 and s at 255.
  static Lanes OverLanes(Lanes s, Lanes d) {
    const Lanes m = Broadcast(0x00FF00FFu);
    const Lanes a = s >> 24;
    const Halves sa = AsHalves(a | a << 16), ia = AsHalves(m - (a | a << 16));
    Halves rb = AsHalves(d & m) * ia + AsHalves(s & m) * sa + 128;
    rb = (rb + (rb >> 8)) >> 8;
    Halves ga = AsHalves((d >> 8) & m) * ia + AsHalves(((s >> 8) & 0xFFu) | 0x00FF0000u) * sa + 128;
    ga = (ga + (ga >> 8)) >> 8;
    return AsLanes(rb) | AsLanes(ga) << 8;
  }

  // Each channel times the vertex colour's, over 255.
  static std::uint32_t Tint(std::uint32_t t, std::uint32_t r, std::uint32_t g, std::uint32_t b, std::uint32_t a) {
    return Div255((t & 0xFFu) * r) | (Div255(((t >> 8) & 0xFFu) * g) << 8) | (Div255(((t >> 16) & 0xFFu) * b) << 16) |
           (Div255((t >> 24) * a) << 24);
  }

  // Source-over of s onto d, as Blend: colour s * a + d * (255 - a), alpha a + d * (255 - a), over 255
  // (alpha is (255 a + d (255 - a)) / 255, hence the 255 paired with green).
  static std::uint32_t Over(std::uint32_t s, std::uint32_t d) {
    const std::uint32_t a = s >> 24;
    if (a == 0) return d;
    if (a == 255) return s;
    const std::uint32_t ia = 255 - a;
    std::uint32_t rb = (d & 0x00FF00FFu) * ia + (s & 0x00FF00FFu) * a + 0x00800080u;
    rb = ((rb + ((rb >> 8) & 0x00FF00FFu)) >> 8) & 0x00FF00FFu;
    std::uint32_t ga = ((d >> 8) & 0x00FF00FFu) * ia + (((s >> 8) & 0xFFu) | 0x00FF0000u) * a + 0x00800080u;
    ga = ((ga + ((ga >> 8) & 0x00FF00FFu)) >> 8) & 0x00FF00FFu;
    return rb | (ga << 8);
  }

  // The quad in one colour: the texel times the vertex colour.
  void FillTinted(const RenderVertex* c, const std::uint8_t* texel, const IntRect* clip) {
    RenderVertex quad[4] = {c[0], c[1], c[2], c[3]};
    for (auto& q : quad) {
      q.r = static_cast<std::uint8_t>(Div255(texel[0] * c[0].r));
      q.g = static_cast<std::uint8_t>(Div255(texel[1] * c[0].g));
      q.b = static_cast<std::uint8_t>(Div255(texel[2] * c[0].b));
      q.a = static_cast<std::uint8_t>(Div255(texel[3] * c[0].a));
    }
    Fill(quad, nullptr, 0, 0, false, clip);
  }

  // Whether every texel the columns (_colIndex0/1) and the rows iyA..iyB (+1 when bilinear) read
  // holds the same four bytes. Gives up at the first difference, so a picture costs little.
  bool UniformRegion(const std::uint8_t* tex, int tw, int th, int iyA, int iyB, bool bilinear) const {
    if (_colIndex0.empty()) return false;
    int x0 = tw * 4, x1 = 0;
    for (std::size_t i = 0; i < _colIndex0.size(); ++i) {
      x0 = std::min({x0, _colIndex0[i], bilinear ? _colIndex1[i] : x0});
      x1 = std::max({x1, _colIndex0[i], bilinear ? _colIndex1[i] : x1});
    }
    const int yLo = std::clamp(std::min(iyA, iyB), 0, th - 1);
    const int yHi = std::clamp(std::max(iyA, iyB) + (bilinear ? 1 : 0), 0, th - 1);
    std::uint32_t first;
    std::memcpy(&first, tex + static_cast<std::size_t>(yLo) * tw * 4 + x0, 4);
    for (int y = yLo; y <= yHi; ++y) {
      const std::uint8_t* row = tex + static_cast<std::size_t>(y) * tw * 4;
      for (int x = x0; x <= x1; x += 4) {
        std::uint32_t v;
        std::memcpy(&v, row + x, 4);
        if (v != first) return false;
      }
    }
    return true;
  }

  std::vector<int> _colIndex0, _colIndex1, _colWeight;
  // The pixels of the first _baseQuads quads of the frame (0: none kept), and batch lists cut from it.
  std::vector<std::uint8_t> _base;
  // Large textures drawn turned, in 8x8 tiles: a turned row of pixels walks the texture across its
  // rows, and in tiles it stays on a few pages and cache lines instead of one per texel.
  static constexpr int kTileMinTexels = 256 * 256;
  std::unordered_map<int, std::vector<std::uint32_t>> _tiles;
  static std::size_t TileIndex(int x, int y, int tw) {
    const std::size_t across = static_cast<std::size_t>(tw + 7) >> 3;
    return ((static_cast<std::size_t>(y >> 3) * across + static_cast<std::size_t>(x >> 3)) << 6) |
           static_cast<std::size_t>(((y & 7) << 3) | (x & 7));
  }
  const std::uint32_t* Tiles(int id, const std::vector<std::uint8_t>& texels, int tw, int th) {
    if (static_cast<long long>(tw) * th < kTileMinTexels) return nullptr;
    auto it = _tiles.find(id);
    if (it != _tiles.end()) return it->second.data();
    std::vector<std::uint32_t>& tiles = _tiles[id];
    tiles.assign(static_cast<std::size_t>((tw + 7) >> 3) * ((th + 7) >> 3) * 64, 0);
    for (int y = 0; y < th; ++y)
      for (int x = 0; x < tw; ++x)
        tiles[TileIndex(x, y, tw)] = Texel(texels.data() + (static_cast<std::size_t>(y) * tw + x) * 4);
    return tiles.data();
  }
  int _baseQuads = 0;
  std::vector<RenderBatch> _head, _tail, _cut;
  SDL_Surface* _surface = nullptr;
};

}  // namespace

// Returns a window even when SDL could not set it up: the error is logged, and Render and
// CreateTexture then do nothing.
std::unique_ptr<Window> CreateHeadlessWindow(int width, int height) {
  return std::make_unique<HeadlessWindow>(width, height);
}

FrameRows HeadlessFrameRows(Window& window) {
  auto* headless = dynamic_cast<HeadlessWindow*>(&window);
  return headless ? headless->Rows() : FrameRows{};
}

}  // namespace platform::headless
