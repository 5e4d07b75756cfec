#include "platform/sdl/SdlRenderer.h"

#include <SDL_image.h>

#include <atomic>

#include "core/Log.h"

namespace platform {

static_assert(sizeof(RenderVertex) == sizeof(SDL_Vertex), "RenderVertex must match SDL_Vertex");
static_assert(offsetof(RenderVertex, r) == offsetof(SDL_Vertex, color), "RenderVertex must match SDL_Vertex");
static_assert(offsetof(RenderVertex, u) == offsetof(SDL_Vertex, tex_coord), "RenderVertex must match SDL_Vertex");

namespace {
std::atomic<std::uint64_t> gGeneration{0};
Window* gCurrent = nullptr;
}  // namespace

Window::Window() : _generation(++gGeneration) {}

Window* CurrentWindow() { return gCurrent; }
void SetCurrentWindow(Window* window) { gCurrent = window; }

namespace sdl {

SdlRendererWindow::~SdlRendererWindow() = default;

void SdlRendererWindow::DestroyAllTextures() {
  for (auto& [id, t] : _textures) SDL_DestroyTexture(t.texture);
  _textures.clear();
}

int SdlRendererWindow::CreateTexture(int width, int height, const std::uint8_t* rgba, bool linear) {
  if (!_renderer) return 0;
  SDL_Texture* t = SDL_CreateTexture(_renderer, SDL_PIXELFORMAT_RGBA32, SDL_TEXTUREACCESS_STATIC, width, height);
  if (!t) {
    core::Log::Error("[Renderer] Can not create a {0}x{1} texture: {2}", width, height, SDL_GetError());
    return 0;
  }
  SDL_SetTextureBlendMode(t, SDL_BLENDMODE_BLEND);
  SDL_SetTextureScaleMode(t, linear ? SDL_ScaleModeLinear : SDL_ScaleModeNearest);
  if (rgba) SDL_UpdateTexture(t, nullptr, rgba, width * 4);
  const int id = _nextId++;
  _textures[id] = {t, width, height};
  return id;
}

void SdlRendererWindow::UpdateTexture(int id, const std::uint8_t* rgba) {
  auto it = _textures.find(id);
  if (it == _textures.end() || !rgba) return;
  SDL_UpdateTexture(it->second.texture, nullptr, rgba, it->second.width * 4);
}

void SdlRendererWindow::SetTextureFilter(int id, bool linear) {
  auto it = _textures.find(id);
  if (it != _textures.end()) SDL_SetTextureScaleMode(it->second.texture, linear ? SDL_ScaleModeLinear : SDL_ScaleModeNearest);
}

void SdlRendererWindow::DestroyTexture(int id) {
  auto it = _textures.find(id);
  if (it == _textures.end()) return;
  SDL_DestroyTexture(it->second.texture);
  _textures.erase(it);
}

void SdlRendererWindow::Render(const Color& clear, const RenderVertex* vertices, const int* indices,
                               const RenderBatch* batches, std::size_t batchCount) {
  if (!_renderer) return;
  auto byte = [](float v) { return static_cast<Uint8>(v <= 0 ? 0 : v >= 1 ? 255 : v * 255.0f + 0.5f); };
  SDL_RenderSetClipRect(_renderer, nullptr);
  SDL_SetRenderDrawBlendMode(_renderer, SDL_BLENDMODE_NONE);
  SDL_SetRenderDrawColor(_renderer, byte(clear.r), byte(clear.g), byte(clear.b), byte(clear.a));
  SDL_RenderClear(_renderer);
  bool clipped = false;
  for (std::size_t i = 0; i < batchCount; ++i) {
    const RenderBatch& b = batches[i];
    if (b.indexCount <= 0) continue;
    if (b.clip) {
      if (b.clipRect.width <= 0 || b.clipRect.height <= 0) continue;
      const SDL_Rect r{b.clipRect.x, b.clipRect.y, b.clipRect.width, b.clipRect.height};
      SDL_RenderSetClipRect(_renderer, &r);
      clipped = true;
    } else if (clipped) {
      SDL_RenderSetClipRect(_renderer, nullptr);
      clipped = false;
    }
    SDL_Texture* tex = nullptr;
    if (b.texture != 0) {
      auto it = _textures.find(b.texture);
      if (it != _textures.end()) tex = it->second.texture;
    }
    SDL_RenderGeometry(_renderer, tex, reinterpret_cast<const SDL_Vertex*>(vertices + b.firstVertex), b.vertexCount,
                       indices + b.firstIndex, b.indexCount);
  }
  if (clipped) SDL_RenderSetClipRect(_renderer, nullptr);
}

bool SdlRendererWindow::SavePng(const std::string& path) {
  std::vector<std::uint8_t> rgba;
  if (!ReadPixels(rgba)) return false;
  SDL_Surface* s = SDL_CreateRGBSurfaceWithFormatFrom(rgba.data(), _width, _height, 32, _width * 4, SDL_PIXELFORMAT_RGBA32);
  if (!s) return false;
  const bool ok = IMG_SavePNG(s, path.c_str()) == 0;
  if (!ok) core::Log::Error("[Renderer] Can not write {0}: {1}", path, IMG_GetError());
  SDL_FreeSurface(s);
  return ok;
}

}  // namespace sdl
}  // namespace platform
