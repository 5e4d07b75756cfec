#include "engine/DrawList.h"

#include "engine/Texture.h"
#include "platform/Screen.h"

namespace engine {

namespace {
std::uint8_t ToByte(float v) {
  if (!(v > 0)) return 0;
  if (v >= 1) return 255;
  return static_cast<std::uint8_t>(v * 255.0f + 0.5f);
}
}  // namespace

void DrawList::Clear() {
  _vertices.clear();
  _indices.clear();
  _batches.clear();
  _batchTextures.clear();
  _clip = false;
}

void DrawList::ResolveTextures() {
  for (std::size_t i = 0; i < _batches.size(); ++i)
    _batches[i].texture = _batchTextures[i] ? _batchTextures[i]->BackendId() : 0;
}

void DrawList::SetClip(bool enabled, const IntRect& clip) {
  _clip = enabled;
  _clipRect = clip;
}

void DrawList::AddQuad(Texture* texture, const Vec2 corners[4], Vec2 uv0, Vec2 uv1, const Color& color) {
  const Vec2 uvs[4] = {{uv0.x, uv0.y}, {uv0.x, uv1.y}, {uv1.x, uv1.y}, {uv1.x, uv0.y}};
  AddQuadUv(texture, corners, uvs, color);
}

void DrawList::AddQuadUv(Texture* texture, const Vec2 corners[4], const Vec2 uvs[4], const Color& color) {
  if (color.a <= 0) return;
  // Renderer space is y-down from the top-left.
  const float h = static_cast<float>(platform::Screen::Height());
  const std::uint8_t r = ToByte(color.r), g = ToByte(color.g), b = ToByte(color.b), a = ToByte(color.a);
  const bool newBatch = _batches.empty() || _batchTextures.back() != texture || _batches.back().clip != _clip ||
                        (_clip && !(_batches.back().clipRect == _clipRect));
  if (newBatch) {
    platform::RenderBatch batch;
    batch.clip = _clip;
    batch.clipRect = _clipRect;
    batch.firstVertex = static_cast<int>(_vertices.size());
    batch.firstIndex = static_cast<int>(_indices.size());
    _batches.push_back(batch);
    _batchTextures.push_back(texture);
  }
  platform::RenderBatch& batch = _batches.back();
  const int base = static_cast<int>(_vertices.size()) - batch.firstVertex;
  for (int i = 0; i < 4; ++i) {
    platform::RenderVertex v;
    v.x = corners[i].x;
    v.y = h - corners[i].y;
    v.r = r;
    v.g = g;
    v.b = b;
    v.a = a;
    v.u = uvs[i].x;
    v.v = uvs[i].y;
    _vertices.push_back(v);
  }
  const int idx[6] = {0, 1, 2, 0, 2, 3};
  for (int i : idx) _indices.push_back(base + i);
  batch.vertexCount += 4;
  batch.indexCount += 6;
}

void DrawContext::AddQuad(Texture* texture, const Rect& r, Vec2 uv0, Vec2 uv1, const Color& color) const {
  const Vec2 corners[4] = {world.Apply({r.xMin(), r.yMin()}), world.Apply({r.xMin(), r.yMax()}),
                           world.Apply({r.xMax(), r.yMax()}), world.Apply({r.xMax(), r.yMin()})};
  list->AddQuad(texture, corners, uv0, uv1, color.WithAlpha(color.a * alpha));
}

void DrawContext::AddSolid(const Rect& r, const Color& color) const { AddQuad(nullptr, r, {0, 1}, {1, 0}, color); }

}  // namespace engine
