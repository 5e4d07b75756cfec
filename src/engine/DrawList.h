#pragma once
// The frame's draw list: quads in screen pixels (y up), grouped into batches of one texture and one
// clip rectangle. Built once per frame by the canvas pass, drawn by the platform renderer. Its vectors
// keep their capacity from frame to frame, so a built scene draws without allocating.
#include <cstdint>
#include <vector>

#include "engine/Math.h"
#include "platform/Window.h"

namespace engine {

class Texture;

class DrawList {
 public:
  // Starts the next frame's list, for a screen of the current height.
  void Clear();
  // A quad from four corners; texture null draws the colour alone. (bottom-left, top-left, top-right, bottom-right)
  // with texture coordinates of its bottom-left and top-right corners (u right, v down).
  void AddQuad(Texture* texture, const Vec2 corners[4], Vec2 uvBottomLeft, Vec2 uvTopRight, const Color& color);
  // Any four corners with their own texture coordinates (a triangle repeats its last corner).
  void AddQuadUv(Texture* texture, const Vec2 corners[4], const Vec2 uvs[4], const Color& color);
  void SetClip(bool enabled, const IntRect& clip);

  const std::vector<platform::RenderVertex>& Vertices() const { return _vertices; }
  const std::vector<int>& Indices() const { return _indices; }
  const std::vector<platform::RenderBatch>& Batches() const { return _batches; }
  std::size_t QuadCount() const { return _vertices.size() / 4; }
  // Uploads the batches' textures and stores their renderer ids in the batches.
  void ResolveTextures();

 private:
  std::vector<platform::RenderVertex> _vertices;
  std::vector<int> _indices;
  std::vector<platform::RenderBatch> _batches;
  std::vector<Texture*> _batchTextures;  // parallel to _batches, resolved to backend ids when drawn
  bool _clip = false;
  IntRect _clipRect;
  // The open batch cannot take the next quad whatever its texture (none yet, or the clip changed):
  // decided once per SetClip rather than per quad.
  bool _needBatch = true;
  Texture* _batchTexture = nullptr;
  float _screenHeight = 0;  // renderer space is y-down from the top-left
};

// What a Graphic gets to emit its quads: its world transform, its local rect, the alpha of the canvas
// groups above it, and the draw list.
struct DrawContext {
  DrawList* list = nullptr;
  Affine2D world;
  Rect rect;
  float alpha = 1;

  // A quad covering local rect r, with uv given for its bottom-left and top-right corners.
  void AddQuad(Texture* texture, const Rect& r, Vec2 uvBottomLeft, Vec2 uvTopRight, const Color& color) const;
  void AddSolid(const Rect& r, const Color& color) const;
};

}  // namespace engine
