#pragma once
// Drawing shared by the SDL window and the headless surface: both are an SDL_Renderer.
#include <SDL.h>

#include <unordered_map>
#include <vector>

#include "platform/Window.h"

namespace platform::sdl {

class SdlRendererWindow : public Window {
 public:
  // Side of the opaque white square in a texture's bottom-right corner that lets plain quads share its
  // draw calls (the glyph atlas pages reserve one).
  static constexpr int kWhiteSpot = 4;
  int CreateTexture(int width, int height, const std::uint8_t* rgba, bool linear) override;
  void UpdateTexture(int id, const std::uint8_t* rgba, const IntRect& region) override;
  void SetTextureFilter(int id, bool linear) override;
  void DestroyTexture(int id) override;
  void Render(const Color& clear, const RenderVertex* vertices, const int* indices, const RenderBatch* batches,
              std::size_t batchCount, const FrameDamage& damage) override;
  bool SavePng(const std::string& path) override;

 protected:
  ~SdlRendererWindow() override;
  void DestroyAllTextures();
  // Before a frame's drawing (the window points the renderer at its kept frame); true when what the
  // target holds is gone and the frame must be drawn whole.
  virtual bool BeginRender() { return false; }
  // The whole frame (region null) or the part inside region, the rest kept. keptBelow: the pixels under
  // the first batch are already in place (nothing is cleared).
  void RenderRegion(const Color& clear, const RenderVertex* vertices, const int* indices, const RenderBatch* batches,
                    std::size_t batchCount, const IntRect* region, bool keptBelow = false);
  // Draws the batches from quad firstQuad of the first one, clipped to region when given.
  void RenderBatches(const RenderVertex* vertices, const int* indices, const RenderBatch* batches,
                     std::size_t batchCount, int firstQuad, const IntRect* region);
  // Draws one batch's quads; the headless surface overrides it with its own rasteriser.
  virtual void DrawQuads(int textureId, const RenderVertex* v, int count, const IntRect* clip);
  // Whether the quad (4 vertices) paints every pixel of the area opaquely.
  bool Covers(const RenderVertex* c, const IntRect& area) const;
  // Pixels of a texture as uploaded, when kept (headless, where they are the only copy: its own
  // rasteriser reads them and no SDL texture is made).
  const std::vector<std::uint8_t>* TexturePixels(int id, int* width, int* height, bool* linear) const;
  bool _keepPixels = false;
  // One SDL_RenderGeometry call per batch (the window) instead of per-quad drawing (headless).
  bool _batchGeometry = false;
  // Clear every frame even under a full-screen quad: a window's bars outside the game's size, and
  // its back buffer after a swap, hold nothing defined otherwise.
  bool _alwaysClear = false;
  bool _geometryFailed = false;
  SDL_Renderer* _renderer = nullptr;
  int _width = 0, _height = 0;

 private:
  struct Tex {
    SDL_Texture* texture;
    int width, height;
    bool linear;
    std::vector<std::uint8_t> pixels;
    // Where an opaque white spot of the texture is (its bottom-right kWhiteSpot texels), u < 0 when it
    // has none: plain quads next to its quads sample it and go in the same draw call.
    float whiteU = -1, whiteV = -1;
  };
  // A run of batches from first under one clip whose textures are none or one with a white spot: how
  // many, and that texture (null when all are plain).
  std::size_t MergeableRun(const RenderBatch* batches, std::size_t count, const Tex** texture) const;
  // Appends batch b's quads (from quad skip, those over region when given) to the merged buffers,
  // plain ones sampling white's spot.
  void AppendMerged(const RenderVertex* vertices, const int* indices, const RenderBatch& b, int skip,
                    const IntRect* region, const Tex* white);
  void FindWhiteSpot(Tex& t, const std::uint8_t* rgba) const;
  std::unordered_map<int, Tex> _textures;
  std::vector<int> _regionIndices;            // a batch's quads over the region being drawn
  std::vector<RenderVertex> _mergedVertices;  // a run of batches drawn in one call
  std::vector<int> _mergedIndices;
  int _nextId = 1;
};

}  // namespace platform::sdl
