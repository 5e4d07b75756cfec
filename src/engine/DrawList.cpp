/*
 * Turns quads into vertex, index and batch arrays for the platform renderer, opening a new batch
 * when the texture or the clip differs from the open one. Clear starts the frame, since it reads
 * the screen height used to flip y; SetClip and the quad calls follow in drawing order.
 * DrawContext moves a local rect into screen space and hands it to the list. ResolveTextures runs
 * after the last quad, because it fills in ids just for the batches that exist by then.
 */
#include "engine/DrawList.h"

#include "engine/Texture.h"
#include "platform/Screen.h"

namespace engine {

namespace {
// The negated test also sends NaN to 0. Values between 0 and 1 round to nearest, so 0.5 becomes
// 128.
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
  _needBatch = true;
  _batchTexture = nullptr;
  _screenHeight = static_cast<float>(platform::Screen::Height());
}

void DrawList::ResolveTextures() {
  for (std::size_t i = 0; i < _batches.size(); ++i)
    _batches[i].texture = _batchTextures[i] ? _batchTextures[i]->BackendId() : 0;
}

// Rectangles are compared just when clipping is on. Restoring the open batch's clip before another
// quad clears the flag again, so the batch is not split.
void DrawList::SetClip(bool enabled, const IntRect& clip) {
  _clip = enabled;
  _clipRect = clip;
  // Set per graphic, so comparing here keeps the per-quad test to the texture alone.
  _needBatch = _batches.empty() || _batches.back().clip != enabled || (enabled && !(_batches.back().clipRect == clip));
}

void DrawList::AddQuad(Texture* texture, const Vec2 corners[4], Vec2 uv0, Vec2 uv1, const Color& color) {
  const Vec2 uvs[4] = {{uv0.x, uv0.y}, {uv0.x, uv1.y}, {uv1.x, uv1.y}, {uv1.x, uv0.y}};
  AddQuadUv(texture, corners, uvs, color);
}

void DrawList::AddQuadUv(Texture* texture, const Vec2 corners[4], const Vec2 uvs[4], const Color& color) {
  if (color.a <= 0) return;
  if (_needBatch || texture != _batchTexture) {
    platform::RenderBatch batch;
    batch.clip = _clip;
    batch.clipRect = _clipRect;
    batch.firstVertex = static_cast<int>(_vertices.size());
    batch.firstIndex = static_cast<int>(_indices.size());
    _batches.push_back(batch);
    _batchTextures.push_back(texture);
    _batchTexture = texture;
    _needBatch = false;
  }
  platform::RenderBatch& batch = _batches.back();
  const std::uint8_t r = ToByte(color.r), g = ToByte(color.g), b = ToByte(color.b), a = ToByte(color.a);
  const float h = _screenHeight;
  // Built on the stack and appended at once: one capacity check per vector, not one per element.
  platform::RenderVertex v[4];
  for (int i = 0; i < 4; ++i) {
    v[i].x = corners[i].x;
    v[i].y = h - corners[i].y;
    v[i].r = r;
    v[i].g = g;
    v[i].b = b;
    v[i].a = a;
    v[i].u = uvs[i].x;
    v[i].v = uvs[i].y;
  }
  _vertices.insert(_vertices.end(), v, v + 4);
  // Indices count from the batch's firstVertex, not from the start of the array: its second quad
  // has base 4 and yields 4, 5, 6, 4, 6, 7.
  const int base = batch.vertexCount;
  const int idx[6] = {base, base + 1, base + 2, base, base + 2, base + 3};
  _indices.insert(_indices.end(), idx, idx + 6);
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
