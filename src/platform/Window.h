#pragma once
// The drawing surface: an SDL window with its renderer on desktops, or an offscreen software surface
// headless. The window hands each batch to SDL_RenderGeometry in one call; the headless surface
// rasterises most quads itself so its pixels stay exact.
#include <algorithm>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/Geometry.h"

namespace platform {

// Same layout as SDL_Vertex, so batches go to SDL without copying.
struct RenderVertex {
  float x = 0, y = 0;  // pixels from the top-left (the renderer's convention)
  std::uint8_t r = 255, g = 255, b = 255, a = 255;
  float u = 0, v = 0;
};

// Vertices come as quads of four corners (bottom-left, top-left, top-right, bottom-right on screen)
// with indices 0 1 2 0 2 3 per quad.
struct RenderBatch {
  int texture = 0;  // 0: untextured (vertex colours only)
  bool clip = false;
  IntRect clipRect;  // pixels from the top-left
  int firstVertex = 0, vertexCount = 0;
  int firstIndex = 0, indexCount = 0;  // indices relative to firstVertex
};

// Which pixels of the next frame differ from the one the window holds. A back end that keeps its last
// frame redraws only these rectangles (every quad over them, clipped to them); the others draw whole.
struct FrameDamage {
  bool full = true;
  const IntRect* rects = nullptr;  // pixels from the top-left, apart; none: nothing changed
  int count = 0;
  // Leading quads drawn exactly as in the frame before, over unchanged textures: what they paint can
  // be kept from one frame to the next (a fading cover over a still scene).
  int stableQuads = 0;
};

struct WindowConfig {
  bool headless = true;
  int width = 1080, height = 1920;
  std::string title = "Tessel";
};

// Ends a window's idle wait from any thread (work queued for the main thread); harmless headless.
void WakeEventLoop();

class Window {
 public:
  virtual ~Window() = default;
  virtual int Width() const = 0;
  virtual int Height() const = 0;
  virtual bool Headless() const = 0;

  // Reads pending platform events into Input; false once the user asked to quit.
  virtual bool PollEvents() = 0;
  // Whether the last PollEvents read any event (input, focus, exposure, resize).
  virtual bool HadEvents() const { return false; }
  // Sleeps until an event arrives or `seconds` pass (returns at once headless).
  virtual void WaitEvents(double seconds) { (void)seconds; }

  // Textures: RGBA8, top row first. Ids are > 0.
  virtual int CreateTexture(int width, int height, const std::uint8_t* rgba, bool linear) = 0;
  // rgba holds the whole texture; only the pixels in region (from the top-left) changed.
  virtual void UpdateTexture(int id, const std::uint8_t* rgba, const IntRect& region) = 0;
  virtual void SetTextureFilter(int id, bool linear) = 0;
  virtual void DestroyTexture(int id) = 0;

  virtual void Render(const Color& clear, const RenderVertex* vertices, const int* indices, const RenderBatch* batches,
                      std::size_t batchCount, const FrameDamage& damage) = 0;
  void Render(const Color& clear, const RenderVertex* vertices, const int* indices, const RenderBatch* batches,
              std::size_t batchCount) {
    Render(clear, vertices, indices, batches, batchCount, FrameDamage{});
  }
  // Shows the frame (a no-op headless).
  virtual void Present() = 0;
  // The last rendered frame, RGBA8 top row first.
  virtual bool ReadPixels(std::vector<std::uint8_t>& rgba) = 0;
  // Only the pixels inside region of a frame-sized buffer are brought up to date.
  virtual bool ReadPixelsRegion(std::vector<std::uint8_t>& rgba, const IntRect& region) {
    (void)region;
    return ReadPixels(rgba);
  }
  virtual bool SavePng(const std::string& path) = 0;

  // Bumped for every new window: textures made for an old one are uploaded again.
  std::uint64_t Generation() const { return _generation; }
  // Bumped whenever a texture is made, changed or destroyed: an unchanged draw list over unchanged
  // textures draws the same picture.
  std::uint64_t TextureVersion() const { return _textureVersion; }
  // Textures made, changed or destroyed since ClearChangedTextures (what the frame on screen used may
  // look different now).
  const std::vector<int>& ChangedTextures() const { return _changedTextures; }
  void ClearChangedTextures() { _changedTextures.clear(); }

  std::function<void(bool paused)> onPause;

 protected:
  Window();
  void TextureChanged(int id) {
    ++_textureVersion;
    if (std::find(_changedTextures.begin(), _changedTextures.end(), id) == _changedTextures.end())
      _changedTextures.push_back(id);
  }

 private:
  std::uint64_t _generation;
  std::uint64_t _textureVersion = 0;
  std::vector<int> _changedTextures;
};

// SDL_VIDEODRIVER decides the real window's backend; headless draws into a software surface and needs
// no video driver at all.
std::unique_ptr<Window> CreateWindow(const WindowConfig& config);

// The window drawing the current frame (null when there is none).
Window* CurrentWindow();
void SetCurrentWindow(Window* window);

}  // namespace platform
