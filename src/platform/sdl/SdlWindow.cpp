// The desktop window: SDL video, an accelerated renderer when there is one, events into Input.
#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "base/Log.h"
#include "platform/Input.h"
#include "platform/headless/HeadlessWindow.h"
#include "platform/sdl/SdlRenderer.h"

namespace platform {
namespace sdl {
namespace {

class SdlWindow final : public SdlRendererWindow {
 public:
  explicit SdlWindow(const WindowConfig& config) {
    _batchGeometry = true;
    _width = config.width;
    _height = config.height;
    if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
      base::Log::Error("[Window] SDL video init failed: {0}", SDL_GetError());
      return;
    }
    _videoInit = true;
    SDL_SetHint(SDL_HINT_MOUSE_TOUCH_EVENTS, "0");
    SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "0");
    // A phone-shaped design rarely fits a desktop screen: scale the window, keep the pixel size.
    int ww = _width, wh = _height;
    SDL_Rect bounds;
    if (SDL_GetDisplayUsableBounds(0, &bounds) == 0 && bounds.h > 0) {
      const float k =
          std::min({1.0f, 0.9f * bounds.h / static_cast<float>(wh), 0.9f * bounds.w / static_cast<float>(ww)});
      ww = std::max(1, static_cast<int>(ww * k));
      wh = std::max(1, static_cast<int>(wh * k));
    }
    _window = SDL_CreateWindow(config.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, ww, wh,
                               SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
    if (!_window) {
      base::Log::Error("[Window] Can not open a window: {0}", SDL_GetError());
      return;
    }
    _renderer = SDL_CreateRenderer(_window, -1, SDL_RENDERER_ACCELERATED);
    if (!_renderer) _renderer = SDL_CreateRenderer(_window, -1, SDL_RENDERER_SOFTWARE);
    if (!_renderer) {
      base::Log::Error("[Window] Can not create a renderer: {0}", SDL_GetError());
      return;
    }
    SDL_RenderSetLogicalSize(_renderer, _width, _height);
    // Frames are drawn into a texture that keeps them, so a frame redraws only what changed and the
    // window gets a copy; without targets every frame is drawn whole.
    _useTarget = SDL_RenderTargetSupported(_renderer) == SDL_TRUE;
    _alwaysClear = !_useTarget;
  }
  ~SdlWindow() override {
    if (_frame) SDL_DestroyTexture(_frame);
    DestroyAllTextures();
    if (_renderer) SDL_DestroyRenderer(_renderer);
    if (_window) SDL_DestroyWindow(_window);
    if (_videoInit) SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
  }
  bool Valid() const { return _renderer != nullptr; }
  int Width() const override { return _width; }
  int Height() const override { return _height; }
  bool Headless() const override { return false; }

  bool HadEvents() const override { return _hadEvents; }

  void WaitEvents(double seconds) override {
    const int ms = static_cast<int>(std::clamp(seconds, 0.0, 10.0) * 1000.0);
    if (ms > 0) SDL_WaitEventTimeout(nullptr, ms);  // leaves the event queued for PollEvents
  }

  bool PollEvents() override {
    bool keepRunning = true;
    _hadEvents = false;
    // A focused text field brings up the on-screen keyboard; desktops type into SDL's text input,
    // which is on from the start there, so it is only stopped where a keyboard would stay on screen.
    if (Input::TextInputWanted() != _textInput) {
      _textInput = Input::TextInputWanted();
      if (_textInput) {
        SDL_StartTextInput();
      } else if (SDL_HasScreenKeyboardSupport()) {
        SDL_StopTextInput();
      }
    }
    SDL_Event e;
    while (SDL_PollEvent(&e)) {
      if (e.type == SDL_USEREVENT) continue;  // a wake-up (WakeEventLoop), nothing to show
      _hadEvents = true;
      switch (e.type) {
        case SDL_QUIT: keepRunning = false; break;
        case SDL_APP_WILLENTERBACKGROUND:
          if (onPause) onPause(true);
          break;
        case SDL_APP_DIDENTERFOREGROUND:
          if (onPause) onPause(false);
          break;
        case SDL_WINDOWEVENT:
          if (e.window.event == SDL_WINDOWEVENT_MINIMIZED && onPause) onPause(true);
          if (e.window.event == SDL_WINDOWEVENT_RESTORED && onPause) onPause(false);
          break;
        case SDL_FINGERDOWN:
        case SDL_FINGERMOTION:
        case SDL_FINGERUP: {
          const Vec2 p{e.tfinger.x * _width, (1.0f - e.tfinger.y) * _height};
          const int id = FingerSlot(e.tfinger.fingerId, e.type == SDL_FINGERDOWN);
          if (id < 0) break;
          if (e.type == SDL_FINGERDOWN)
            Input::FingerDown(id, p);
          else if (e.type == SDL_FINGERMOTION)
            Input::FingerMove(id, p);
          else {
            Input::FingerUp(id, p);
            ReleaseSlot(e.tfinger.fingerId);
          }
          break;
        }
        case SDL_MOUSEMOTION:
          if (e.motion.which == SDL_TOUCH_MOUSEID) break;
          Input::MouseMove({static_cast<float>(e.motion.x), static_cast<float>(_height - e.motion.y)});
          break;
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP: {
          if (e.button.which == SDL_TOUCH_MOUSEID) break;
          const int b = e.button.button == SDL_BUTTON_LEFT ? 0 : e.button.button == SDL_BUTTON_RIGHT ? 1 : 2;
          Input::MouseButtonEvent(b, e.type == SDL_MOUSEBUTTONDOWN,
                                  {static_cast<float>(e.button.x), static_cast<float>(_height - e.button.y)});
          break;
        }
        case SDL_MOUSEWHEEL: Input::MouseWheel({e.wheel.preciseX, e.wheel.preciseY}); break;
        case SDL_KEYDOWN:
          if (!e.key.repeat) Input::KeyEvent(e.key.keysym.sym, true);
          break;
        case SDL_KEYUP: Input::KeyEvent(e.key.keysym.sym, false); break;
        case SDL_TEXTINPUT: Input::TextEvent(e.text.text); break;
        default: break;
      }
    }
    return keepRunning;
  }

  void Render(const Color& clear, const RenderVertex* vertices, const int* indices, const RenderBatch* batches,
              std::size_t batchCount, const FrameDamage& damage) override {
    if (damage.full || !_useTarget) {
      SdlRendererWindow::Render(clear, vertices, indices, batches, batchCount, damage);
      return;
    }
    // The kept frame is smaller than the design when the window is: a logical pixel more on each
    // side covers the target pixels a rectangle's edges cut.
    _grown.clear();
    for (int i = 0; i < damage.count; ++i) {
      const IntRect& r = damage.rects[i];
      _grown.push_back({r.x - 1, r.y - 1, r.width + 2, r.height + 2});
    }
    FrameDamage grown = damage;
    grown.rects = _grown.data();
    SdlRendererWindow::Render(clear, vertices, indices, batches, batchCount, grown);
  }

  void Present() override {
    if (!_renderer) return;
    if (_useTarget && _frame) {
      SDL_SetRenderTarget(_renderer, nullptr);
      SDL_SetRenderDrawColor(_renderer, 0, 0, 0, 255);
      SDL_RenderClear(_renderer);  // the bars beside a window of another shape
      SDL_RenderCopy(_renderer, _frame, nullptr, nullptr);
    }
    SDL_RenderPresent(_renderer);
  }

  // The window may be smaller than the design (scaled to fit the desktop): read what it shows and
  // map it back to the logical size, so captures hold the whole frame at the size the game uses.
  bool ReadPixels(std::vector<std::uint8_t>& rgba) override {
    if (!_renderer) return false;
    int ow = 0, oh = 0;
    if (_useTarget && _frame) {
      // The kept frame, not the window: it is there before and after a present.
      SDL_Texture* was = SDL_GetRenderTarget(_renderer);
      SDL_SetRenderTarget(_renderer, _frame);
      ow = _frameWidth;
      oh = _frameHeight;
      _readBuffer.resize(static_cast<std::size_t>(ow) * oh * 4);
      const bool ok = SDL_RenderReadPixels(_renderer, nullptr, SDL_PIXELFORMAT_RGBA32, _readBuffer.data(), ow * 4) == 0;
      SDL_SetRenderTarget(_renderer, was);
      if (was) SDL_RenderSetScale(_renderer, _frameScaleX, _frameScaleY);
      if (!ok) return false;
    } else {
      if (SDL_GetRendererOutputSize(_renderer, &ow, &oh) != 0 || ow <= 0 || oh <= 0) return false;
      rgba.resize(static_cast<std::size_t>(_width) * _height * 4);
      if (ow == _width && oh == _height)
        return SDL_RenderReadPixels(_renderer, nullptr, SDL_PIXELFORMAT_RGBA32, rgba.data(), _width * 4) == 0;
      _readBuffer.resize(static_cast<std::size_t>(ow) * oh * 4);
      if (SDL_RenderReadPixels(_renderer, nullptr, SDL_PIXELFORMAT_RGBA32, _readBuffer.data(), ow * 4) != 0)
        return false;
    }
    rgba.resize(static_cast<std::size_t>(_width) * _height * 4);
    for (int y = 0; y < _height; ++y) {
      const int sy = std::min(oh - 1, y * oh / _height);
      for (int x = 0; x < _width; ++x) {
        const int sx = std::min(ow - 1, x * ow / _width);
        std::memcpy(&rgba[(static_cast<std::size_t>(y) * _width + x) * 4],
                    &_readBuffer[(static_cast<std::size_t>(sy) * ow + sx) * 4], 4);
      }
    }
    return true;
  }

 private:
  // Points the renderer at the kept frame, the size the window shows the design at; a new one (the
  // window changed size) must be drawn whole.
  bool BeginRender() override {
    if (!_useTarget) return true;
    int ow = 0, oh = 0;
    if (SDL_GetRendererOutputSize(_renderer, &ow, &oh) != 0 || ow <= 0 || oh <= 0) return true;
    const float k = std::min(static_cast<float>(ow) / _width, static_cast<float>(oh) / _height);
    const int tw = std::max(1, static_cast<int>(std::lround(_width * k)));
    const int th = std::max(1, static_cast<int>(std::lround(_height * k)));
    bool fresh = false;
    if (!_frame || tw != _frameWidth || th != _frameHeight) {
      if (_frame) SDL_DestroyTexture(_frame);
      _frame = SDL_CreateTexture(_renderer, SDL_PIXELFORMAT_RGBA32, SDL_TEXTUREACCESS_TARGET, tw, th);
      if (!_frame) {
        base::Log::Warning("[Window] No texture to keep frames in; each is drawn whole: {0}", SDL_GetError());
        _useTarget = false;
        _alwaysClear = true;
        return true;
      }
      SDL_SetTextureBlendMode(_frame, SDL_BLENDMODE_NONE);
      SDL_SetTextureScaleMode(_frame, SDL_ScaleModeNearest);
      _frameWidth = tw;
      _frameHeight = th;
      fresh = true;
    }
    SDL_SetRenderTarget(_renderer, _frame);
    _frameScaleX = static_cast<float>(tw) / _width;
    _frameScaleY = static_cast<float>(th) / _height;
    SDL_RenderSetScale(_renderer, _frameScaleX, _frameScaleY);
    return fresh;
  }

  bool _useTarget = false;
  SDL_Texture* _frame = nullptr;
  int _frameWidth = 0, _frameHeight = 0;
  float _frameScaleX = 1, _frameScaleY = 1;
  std::vector<IntRect> _grown;
  std::vector<std::uint8_t> _readBuffer;
  // SDL finger ids are large and arbitrary; the game sees small ids 0, 1, 2... in order of arrival.
  int FingerSlot(SDL_FingerID id, bool create) {
    for (std::size_t i = 0; i < _fingers.size(); ++i)
      if (_used[i] && _fingers[i] == id) return static_cast<int>(i);
    if (!create) return -1;
    for (std::size_t i = 0; i < _fingers.size(); ++i)
      if (!_used[i]) {
        _used[i] = true;
        _fingers[i] = id;
        return static_cast<int>(i);
      }
    _fingers.push_back(id);
    _used.push_back(true);
    return static_cast<int>(_fingers.size() - 1);
  }
  void ReleaseSlot(SDL_FingerID id) {
    for (std::size_t i = 0; i < _fingers.size(); ++i)
      if (_used[i] && _fingers[i] == id) _used[i] = false;
  }

  SDL_Window* _window = nullptr;
  bool _videoInit = false;
  bool _hadEvents = false;
  bool _textInput = false;  // SDL's text input started for a field
  std::vector<SDL_FingerID> _fingers;
  std::vector<bool> _used;
};

}  // namespace
}  // namespace sdl

std::unique_ptr<Window> CreateWindow(const WindowConfig& config) {
  if (config.headless) return headless::CreateHeadlessWindow(config.width, config.height);
  auto w = std::make_unique<sdl::SdlWindow>(config);
  if (!w->Valid()) {
    base::Log::Warning("[Window] No window; drawing offscreen instead");
    return headless::CreateHeadlessWindow(config.width, config.height);
  }
  return w;
}

}  // namespace platform
