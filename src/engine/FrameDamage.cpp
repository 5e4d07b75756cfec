#include "engine/FrameDamage.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace engine {
namespace {

std::int64_t Area(const IntRect& r) { return static_cast<std::int64_t>(r.width) * r.height; }

IntRect Union(const IntRect& a, const IntRect& b) {
  const int x0 = std::min(a.x, b.x), y0 = std::min(a.y, b.y);
  const int x1 = std::max(a.x + a.width, b.x + b.width), y1 = std::max(a.y + a.height, b.y + b.height);
  return {x0, y0, x1 - x0, y1 - y0};
}

// Overlapping or sharing an edge: drawing them as one costs nothing extra.
bool Touch(const IntRect& a, const IntRect& b) {
  return a.x <= b.x + b.width && b.x <= a.x + a.width && a.y <= b.y + b.height && b.y <= a.y + a.height;
}

// Bitwise equal vertices draw equal pixels; a vertex has no padding for memcmp to trip over.
static_assert(sizeof(platform::RenderVertex) == 4 * sizeof(float) + 4 * sizeof(std::uint8_t));
bool SameVertices(const platform::RenderVertex* a, const platform::RenderVertex* b, std::size_t quads) {
  // NOLINTNEXTLINE(bugprone-suspicious-memory-comparison): floats compared bit for bit on purpose
  return std::memcmp(a, b, quads * 4 * sizeof(platform::RenderVertex)) == 0;
}

bool Contains(const std::vector<int>& ids, int id) {
  return id != 0 && std::find(ids.begin(), ids.end(), id) != ids.end();
}

}  // namespace

IntRect FrameDamage::QuadBounds(const platform::RenderVertex* v, int width, int height, const IntRect* clip) {
  float x0 = v[0].x, x1 = v[0].x, y0 = v[0].y, y1 = v[0].y;
  for (int i = 1; i < 4; ++i) {
    x0 = std::min(x0, v[i].x);
    x1 = std::max(x1, v[i].x);
    y0 = std::min(y0, v[i].y);
    y1 = std::max(y1, v[i].y);
  }
  if (!(x0 == x0) || !(x1 == x1) || !(y0 == y0) || !(y1 == y1)) return {};
  // Whole pixels around the corners: every back end paints pixels whose centres lie inside.
  auto lo = [](float f, int limit) {
    return static_cast<int>(std::floor(std::clamp(f, 0.0f, static_cast<float>(limit))));
  };
  auto hi = [](float f, int limit) {
    return static_cast<int>(std::ceil(std::clamp(f, 0.0f, static_cast<float>(limit))));
  };
  int ix0 = lo(x0, width), ix1 = hi(x1, width), iy0 = lo(y0, height), iy1 = hi(y1, height);
  if (clip) {
    ix0 = std::max(ix0, clip->x);
    iy0 = std::max(iy0, clip->y);
    ix1 = std::min(ix1, clip->x + clip->width);
    iy1 = std::min(iy1, clip->y + clip->height);
  }
  if (ix0 >= ix1 || iy0 >= iy1) return {};
  return {ix0, iy0, ix1 - ix0, iy1 - iy0};
}

void FrameDamage::BuildKeys(const DrawList& list, std::vector<KeySpan>& keys) {
  keys.clear();
  std::size_t first = 0;
  for (const platform::RenderBatch& b : list.Batches()) {
    KeySpan span;
    span.key.texture = b.texture;
    span.key.clip = b.clip;
    if (b.clip) span.key.clipRect = b.clipRect;
    span.first = first;
    span.count = static_cast<std::size_t>(b.vertexCount / 4);
    first += span.count;
    keys.push_back(span);
  }
}

const FrameDamage::KeySpan& FrameDamage::SpanCursor::At(std::size_t quad) {
  while (quad < _spans[_at].first) --_at;
  while (quad >= _spans[_at].first + _spans[_at].count) ++_at;
  return _spans[_at];
}

void FrameDamage::Add(IntRect r) {
  if (r.width <= 0 || r.height <= 0 || _full) return;
  // Whatever it touches becomes part of it, until nothing more does.
  for (bool merged = true; merged;) {
    merged = false;
    for (std::size_t i = 0; i < _rects.size(); ++i) {
      if (!Touch(_rects[i], r)) continue;
      r = Union(_rects[i], r);
      _rects[i] = _rects.back();
      _rects.pop_back();
      merged = true;
      break;
    }
  }
  if (static_cast<int>(_rects.size()) < kMaxRects) {
    _rects.push_back(r);
    return;
  }
  std::size_t best = 0;
  std::int64_t growth = -1;
  for (std::size_t i = 0; i < _rects.size(); ++i) {
    const std::int64_t g = Area(Union(_rects[i], r)) - Area(_rects[i]);
    if (growth < 0 || g < growth) {
      growth = g;
      best = i;
    }
  }
  const IntRect grown = Union(_rects[best], r);
  _rects[best] = _rects.back();
  _rects.pop_back();
  Add(grown);
}

void FrameDamage::AddQuad(const platform::RenderVertex* v, const QuadKey& key) {
  Add(QuadBounds(v, _width, _height, key.clip ? &key.clipRect : nullptr));
}

void FrameDamage::Compute(const DrawList& list, int width, int height, const Color& clear,
                          const std::vector<int>& changedTextures) {
  _width = width;
  _height = height;
  _rects.clear();
  _stableQuads = 0;
  _full = !_hasShown || width != _shownWidth || height != _shownHeight || !(clear == _shownClear);
  BuildKeys(list, _keys);
  _quads = list.QuadCount();
  if (_full) return;
  const platform::RenderVertex* now = list.Vertices().data();
  const platform::RenderVertex* was = _shownVertices.data();
  const std::size_t n = _quads, m = _shownQuads;
  // Quads as before at both ends; what lies between changed. Both ends are compared a run at a time
  // (quads of one key in both frames), quad by quad only inside the run that differs.
  std::size_t prefix = 0;
  {
    SpanCursor nowAt(_keys), wasAt(_shownKeys);
    while (prefix < n && prefix < m) {
      const KeySpan &a = nowAt.At(prefix), &b = wasAt.At(prefix);
      if (!(a.key == b.key)) break;
      const std::size_t run = std::min(a.first + a.count, b.first + b.count) - prefix;
      if (SameVertices(now + 4 * prefix, was + 4 * prefix, run)) {
        prefix += run;
        continue;
      }
      while (SameVertices(now + 4 * prefix, was + 4 * prefix, 1)) ++prefix;
      break;
    }
  }
  std::size_t suffix = 0;
  {
    SpanCursor nowAt(_keys, true), wasAt(_shownKeys, true);
    while (suffix < n - prefix && suffix < m - prefix) {
      const std::size_t i = n - 1 - suffix, j = m - 1 - suffix;
      const KeySpan &a = nowAt.At(i), &b = wasAt.At(j);
      if (!(a.key == b.key)) break;
      // Back to the start of either span, and no further than the prefix.
      const std::size_t run =
          std::min({i - a.first, j - b.first, n - prefix - suffix - 1, m - prefix - suffix - 1}) + 1;
      if (SameVertices(now + 4 * (i + 1 - run), was + 4 * (j + 1 - run), run)) {
        suffix += run;
        continue;
      }
      while (SameVertices(now + 4 * (n - 1 - suffix), was + 4 * (m - 1 - suffix), 1)) ++suffix;
      break;
    }
  }
  const std::size_t midNow = n - prefix - suffix, midWas = m - prefix - suffix;
  SpanCursor nowAt(_keys), wasAt(_shownKeys);
  if (midNow == midWas) {
    // The same count: quad by quad (two sprites moving apart cost their own rectangles).
    for (std::size_t k = prefix; k < prefix + midNow; ++k) {
      const QuadKey &a = nowAt.At(k).key, &b = wasAt.At(k).key;
      if (a == b && SameVertices(now + 4 * k, was + 4 * k, 1)) continue;
      AddQuad(now + 4 * k, a);
      AddQuad(was + 4 * k, b);
    }
  } else {
    for (std::size_t k = prefix; k < prefix + midNow; ++k) AddQuad(now + 4 * k, nowAt.At(k).key);
    for (std::size_t k = prefix; k < prefix + midWas; ++k) AddQuad(was + 4 * k, wasAt.At(k).key);
  }
  // New pixels in a texture show wherever it is drawn.
  std::size_t stable = prefix;
  if (!changedTextures.empty()) {
    for (const KeySpan& span : _keys) {
      if (!Contains(changedTextures, span.key.texture)) continue;
      for (std::size_t k = span.first; k < span.first + span.count; ++k) AddQuad(now + 4 * k, span.key);
      stable = std::min(stable, span.first);
    }
  }
  _stableQuads = static_cast<int>(stable);
  // Most of the screen: drawn whole, without the rectangles' bookkeeping.
  std::int64_t area = 0;
  for (const IntRect& r : _rects) area += Area(r);
  if (area * 10 >= static_cast<std::int64_t>(width) * height * 9) {
    _full = true;
    _rects.clear();
  }
}

void FrameDamage::Remember(const DrawList& list, const Color& clear, int width, int height) {
  _shownVertices = list.Vertices();
  _shownKeys.swap(_keys);
  _shownQuads = _quads;
  _shownClear = clear;
  _shownWidth = width;
  _shownHeight = height;
  _hasShown = true;
}

platform::FrameDamage FrameDamage::ForBackEnd() const {
  platform::FrameDamage d;
  d.full = _full;
  d.rects = _rects.data();
  d.count = static_cast<int>(_rects.size());
  d.stableQuads = _stableQuads;
  return d;
}

}  // namespace engine
