// Headless drawing: a software renderer on an offscreen surface. Needs no video driver, so tests run
// in parallel without a display; input comes only from injection.
#include <SDL.h>

#include <cstring>

#include "core/Log.h"
#include "platform/headless/HeadlessWindow.h"
#include "platform/sdl/SdlRenderer.h"

namespace platform::headless {
namespace {

class HeadlessWindow final : public sdl::SdlRendererWindow {
 public:
  HeadlessWindow(int width, int height) {
    _width = width;
    _height = height;
    _surface = SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_RGBA32);
    if (!_surface) {
      core::Log::Error("[Renderer] Can not create the offscreen surface: {0}", SDL_GetError());
      return;
    }
    _renderer = SDL_CreateSoftwareRenderer(_surface);
    if (!_renderer) core::Log::Error("[Renderer] Can not create the software renderer: {0}", SDL_GetError());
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
  bool ReadPixels(std::vector<std::uint8_t>& rgba) override {
    if (!_surface) return false;
    rgba.resize(static_cast<std::size_t>(_width) * _height * 4);
    SDL_LockSurface(_surface);
    for (int y = 0; y < _height; ++y)
      std::memcpy(rgba.data() + static_cast<std::size_t>(y) * _width * 4,
                  static_cast<const std::uint8_t*>(_surface->pixels) + static_cast<std::size_t>(y) * _surface->pitch,
                  static_cast<std::size_t>(_width) * 4);
    SDL_UnlockSurface(_surface);
    return true;
  }

 private:
  SDL_Surface* _surface = nullptr;
};

}  // namespace

std::unique_ptr<Window> CreateHeadlessWindow(int width, int height) {
  return std::make_unique<HeadlessWindow>(width, height);
}

}  // namespace platform::headless
