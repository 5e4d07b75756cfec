// The desktop window: SDL video, an accelerated renderer when there is one, events into Input.
// Where the only renderer draws in software (a GL that is llvmpipe), the game's own rasteriser draws
// and only the changed rectangles travel to the window's surface.
#include <SDL.h>
#ifdef __linux__
#include <dirent.h>
#endif

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <string_view>
#include <vector>

#include "base/Log.h"
#include "platform/Input.h"
#include "platform/headless/HeadlessWindow.h"
#include "platform/sdl/SdlRenderer.h"
// Last: it brings X11's headers and their macros.
#include <SDL_syswm.h>

namespace platform {
namespace sdl {
namespace {

#ifdef __linux__
// A GPU Mesa can draw with shows as /dev/dri/renderD128 and on.
bool HasRenderNode() {
  DIR* dir = opendir("/dev/dri");
  if (!dir) return false;
  bool found = false;
  while (const dirent* entry = readdir(dir))
    if (std::string_view(entry->d_name).starts_with("renderD")) {
      found = true;
      break;
    }
  closedir(dir);
  return found;
}
#endif

// Whether the renderer does its drawing on the CPU: SDL's software one, or a GL that is emulated
// (Mesa's llvmpipe and softpipe), where every frame pushes the whole window through the CPU.
bool DrawsInSoftware(SDL_Renderer* renderer) {
  SDL_RendererInfo info;
  if (SDL_GetRendererInfo(renderer, &info) != 0) return false;
  if (info.flags & SDL_RENDERER_SOFTWARE) return true;
  if (!info.name || std::string_view(info.name).substr(0, 6) != "opengl") return false;
  constexpr unsigned kGlRenderer = 0x1F01;
  using GetString = const unsigned char* (*)(unsigned);
  auto getString = reinterpret_cast<GetString>(SDL_GL_GetProcAddress("glGetString"));
  const unsigned char* name = getString ? getString(kGlRenderer) : nullptr;
  if (!name) return false;
  const std::string_view gl(reinterpret_cast<const char*>(name));
  base::Log::Info("[Window] GL renderer: {0}", gl);
  return gl.find("llvmpipe") != std::string_view::npos || gl.find("softpipe") != std::string_view::npos ||
         gl.find("Software Rasterizer") != std::string_view::npos;
}

// Whether any GL this window could get is drawn on the CPU, found without making a context: with no
// kernel render node or an X server that offers no direct rendering (Xvfb), Mesa has only llvmpipe.
bool GlMustBeSoftware(SDL_Window* window) {
  const char* driver = SDL_GetCurrentVideoDriver();
  if (!driver || std::string_view(driver) != "x11") return false;
#ifdef __linux__
  if (!HasRenderNode()) {
    base::Log::Info("[Window] No GPU render node: drawing in software");
    return true;
  }
#endif
  SDL_SysWMinfo wm;
  SDL_VERSION(&wm.version);
  if (!SDL_GetWindowWMInfo(window, &wm) || wm.subsystem != SDL_SYSWM_X11 || !wm.info.x11.display) return false;
  // SDL opened libX11 for its own use; asking it for the function keeps the game from linking it.
  void* x11 = SDL_LoadObject("libX11.so.6");
  if (!x11) return false;
  using QueryExtension = int (*)(Display*, const char*, int*, int*, int*);
  auto query = reinterpret_cast<QueryExtension>(SDL_LoadFunction(x11, "XQueryExtension"));
  bool direct = true;
  if (query) {
    int opcode = 0, event = 0, error = 0;
    direct = query(wm.info.x11.display, "DRI3", &opcode, &event, &error) != 0 ||
             query(wm.info.x11.display, "DRI2", &opcode, &event, &error) != 0;
  }
  SDL_UnloadObject(x11);
  if (!direct) base::Log::Info("[Window] The X server offers no direct rendering: drawing in software");
  return !direct;
}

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
    // TESSEL_PRESENT=renderer or =surface picks the path whatever the renderer (comparisons).
    const char* present = SDL_GetHint("TESSEL_PRESENT");
    const std::string_view choice = present ? present : "";
    // Where GL can only be emulated, no renderer is made at all: a GL context alone loads Mesa and
    // LLVM, a large share of start-up and memory.
    const bool surface = choice == "surface" || (choice != "renderer" && GlMustBeSoftware(_window));
    if (!surface) _renderer = SDL_CreateRenderer(_window, -1, SDL_RENDERER_ACCELERATED);
    if (surface || (choice != "renderer" && (!_renderer || DrawsInSoftware(_renderer)))) {
      if (_renderer) SDL_DestroyRenderer(_renderer);
      _renderer = nullptr;
      if (OpenSurface()) return;
      base::Log::Warning("[Window] No window surface, drawing through a renderer: {0}", SDL_GetError());
      _renderer = SDL_CreateRenderer(_window, -1, SDL_RENDERER_ACCELERATED);
    }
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
    _soft.reset();
    if (_frame) SDL_DestroyTexture(_frame);
    DestroyAllTextures();
    if (_renderer) SDL_DestroyRenderer(_renderer);
    if (_window) SDL_DestroyWindow(_window);
    if (_videoInit) SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
  }
  bool Valid() const { return _renderer != nullptr || _soft != nullptr; }
  int Width() const override { return _width; }
  int Height() const override { return _height; }
  bool Headless() const override { return false; }

  bool HadEvents() const override { return _hadEvents; }

  void WaitEvents(double seconds) override {
    // The wait is held between 0 and 10 seconds, so 0.25 becomes 250 ms and a negative value
    // becomes 0. Anything under a millisecond truncates to 0 and returns without waiting.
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
          // What X shows of the window surface may be gone; it is sent whole again.
          if (e.window.event == SDL_WINDOWEVENT_EXPOSED || e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED)
            _pushWhole = true;
          break;
        case SDL_FINGERDOWN:
        case SDL_FINGERMOTION:
        case SDL_FINGERUP: {
          const Vec2 p = _soft ? ToGame(e.tfinger.x, e.tfinger.y, true)
                               : Vec2{e.tfinger.x * _width, (1.0f - e.tfinger.y) * _height};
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
          Input::MouseMove(ToGame(static_cast<float>(e.motion.x), static_cast<float>(e.motion.y), false));
          break;
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP: {
          if (e.button.which == SDL_TOUCH_MOUSEID) break;
          const int b = e.button.button == SDL_BUTTON_LEFT ? 0 : e.button.button == SDL_BUTTON_RIGHT ? 1 : 2;
          Input::MouseButtonEvent(b, e.type == SDL_MOUSEBUTTONDOWN,
                                  ToGame(static_cast<float>(e.button.x), static_cast<float>(e.button.y), false));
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
    if (_soft) {
      RenderSoft(clear, vertices, indices, batches, batchCount, damage);
      return;
    }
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
    if (_soft) {
      PresentSurface();
      return;
    }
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
    if (!_renderer && !_soft) return false;
    int ow = 0, oh = 0;
    if (_soft) {
      // Drawn at the window's size: read back and brought to the game's, as the renderer's frame is.
      if (!_soft->ReadPixels(_readBuffer)) return false;
      ow = _soft->Width();
      oh = _soft->Height();
    } else if (_useTarget && _frame) {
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

  // Textures live where the drawing is; the game learns of changes from this window.
  int CreateTexture(int width, int height, const std::uint8_t* rgba, bool linear) override {
    if (!_soft) return SdlRendererWindow::CreateTexture(width, height, rgba, linear);
    const int id = _soft->CreateTexture(width, height, rgba, linear);
    Forwarded(id);
    return id;
  }
  void UpdateTexture(int id, const std::uint8_t* rgba, const IntRect& region) override {
    if (!_soft) return SdlRendererWindow::UpdateTexture(id, rgba, region);
    _soft->UpdateTexture(id, rgba, region);
    Forwarded(id);
  }
  void SetTextureFilter(int id, bool linear) override {
    if (!_soft) return SdlRendererWindow::SetTextureFilter(id, linear);
    _soft->SetTextureFilter(id, linear);
    Forwarded(id);
  }
  void DestroyTexture(int id) override {
    if (!_soft) return SdlRendererWindow::DestroyTexture(id);
    _soft->DestroyTexture(id);
    Forwarded(id);
  }

 private:
  // The frame in the game's coordinates drawn at the headless frame's size: vertices, clips and
  // changed rectangles scaled, the rectangles a pixel wider so the edges they cut are drawn again.
  void RenderSoft(const Color& clear, const RenderVertex* vertices, const int* indices, const RenderBatch* batches,
                  std::size_t batchCount, const FrameDamage& damage) {
    int vertexCount = 0;
    for (std::size_t i = 0; i < batchCount; ++i)
      vertexCount = std::max(vertexCount, batches[i].firstVertex + batches[i].vertexCount);
    _vertices.resize(static_cast<std::size_t>(vertexCount));  // capacity kept: no allocation once grown
    for (int i = 0; i < vertexCount; ++i) {
      _vertices[i] = vertices[i];
      _vertices[i].x *= _kx;
      _vertices[i].y *= _ky;
    }
    _batches.assign(batches, batches + batchCount);
    for (RenderBatch& b : _batches)
      if (b.clip) b.clipRect = ScaleOut(b.clipRect, 0);
    _scaled.clear();
    for (int i = 0; i < damage.count; ++i) _scaled.push_back(ScaleOut(damage.rects[i], 1));
    FrameDamage scaled = damage;
    scaled.rects = _scaled.data();
    _soft->Render(clear, _vertices.data(), indices, _batches.data(), _batches.size(), scaled);
    if (damage.full) _changedWhole = true;
    if (!_changedWhole) _changed.insert(_changed.end(), _scaled.begin(), _scaled.end());
  }

  // r in the headless frame's pixels, rounded outwards and grown by `grow`.
  IntRect ScaleOut(const IntRect& r, int grow) const {
    const int x0 = static_cast<int>(std::floor(r.x * _kx)) - grow;
    const int y0 = static_cast<int>(std::floor(r.y * _ky)) - grow;
    const int x1 = static_cast<int>(std::ceil((r.x + r.width) * _kx)) + grow;
    const int y1 = static_cast<int>(std::ceil((r.y + r.height) * _ky)) + grow;
    return {x0, y0, x1 - x0, y1 - y0};
  }

  // A point of the window (pixels, or fractions of its size) in the game's coordinates, y up. The
  // renderer maps mouse events to its logical size itself; the surface path maps them here.
  Vec2 ToGame(float x, float y, bool fraction) const {
    if (!_soft || _placed.width <= 0 || _placed.height <= 0) return {x, static_cast<float>(_height) - y};
    int ww = 0, wh = 0;
    SDL_GetWindowSize(_window, &ww, &wh);
    const float kx = fraction ? static_cast<float>(_surfaceWidth) : ww > 0 ? static_cast<float>(_surfaceWidth) / ww : 1;
    const float ky = fraction ? static_cast<float>(_surfaceHeight)
                     : wh > 0 ? static_cast<float>(_surfaceHeight) / wh
                              : 1;
    const float gx = (x * kx - _placed.x) * _width / _placed.width;
    const float gy = (y * ky - _placed.y) * _height / _placed.height;
    return {gx, static_cast<float>(_height) - gy};
  }

  void Forwarded(int id) {
    if (_soft->ChangedTextures().empty()) return;
    _soft->ClearChangedTextures();
    TextureChanged(id);
  }

  // The window's surface instead of a renderer: the headless rasteriser draws the frame at the game's
  // size, and each frame its changed rectangles are scaled into the surface and sent.
  bool OpenSurface() {
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");  // else SDL backs the surface with a GL texture
    SDL_Surface* surface = SDL_GetWindowSurface(_window);
    if (!surface || surface->format->BytesPerPixel != 4) return false;
    // Drawn at the size the window shows it: a small window costs its own pixels, not the game's.
    Place(surface->w, surface->h);
    _soft = headless::CreateHeadlessWindow(_placed.width, _placed.height);
    _kx = static_cast<float>(_placed.width) / _width;
    _ky = static_cast<float>(_placed.height) / _height;
    Place(surface->w, surface->h);
    SDL_FillRect(surface, nullptr, SDL_MapRGB(surface->format, 0, 0, 0));
    _changed.reserve(64);
    _sent.reserve(64);
    base::Log::Info("[Window] Drawing in software into the window surface");
    return true;
  }

  // Where the frame sits in a surface of this size (centred, the game's shape) and which frame
  // pixels each surface column and row averages.
  void Place(int sw, int sh) {
    _surfaceWidth = sw;
    _surfaceHeight = sh;
    const float k = std::min(static_cast<float>(sw) / _width, static_cast<float>(sh) / _height);
    _placed.width = std::clamp(static_cast<int>(std::lround(_width * k)), 1, sw);
    _placed.height = std::clamp(static_cast<int>(std::lround(_height * k)), 1, sh);
    _placed.x = (sw - _placed.width) / 2;
    _placed.y = (sh - _placed.height) / 2;
    auto spans = [](int from, int to, std::vector<int>& first, std::vector<int>& count) {
      first.resize(to);
      count.resize(to);
      for (int i = 0; i < to; ++i) {
        const int a = static_cast<int>(static_cast<long long>(i) * from / to);
        const int b = static_cast<int>(static_cast<long long>(i + 1) * from / to);
        first[i] = std::min(a, from - 1);
        count[i] = std::max(1, b - a);
      }
    };
    const int fw = _soft ? _soft->Width() : _placed.width, fh = _soft ? _soft->Height() : _placed.height;
    _identity = fw == _placed.width && fh == _placed.height;
    spans(fw, _placed.width, _colFirst, _colCount);
    spans(fh, _placed.height, _rowFirst, _rowCount);
  }

  void PresentSurface() {
    SDL_Surface* surface = SDL_GetWindowSurface(_window);
    const headless::FrameRows frame = headless::HeadlessFrameRows(*_soft);
    if (!surface || !frame.pixels || surface->format->BytesPerPixel != 4) return;
    if (surface->w != _surfaceWidth || surface->h != _surfaceHeight) {
      Place(surface->w, surface->h);
      SDL_FillRect(surface, nullptr, SDL_MapRGB(surface->format, 0, 0, 0));  // the bars beside the frame
      _changedWhole = true;
    }
    _sent.clear();
    if (_changedWhole) {
      Scale(surface, frame, {0, 0, _placed.width, _placed.height});
      _pushWhole = true;
    } else {
      const int fw = _soft->Width(), fh = _soft->Height();
      const int pw = _placed.width, ph = _placed.height;
      for (const IntRect& r : _changed) {
        // The surface pixels whose frame pixels meet r (the same ones unless the window changed size).
        const long long rx0 = std::max(0, r.x), ry0 = std::max(0, r.y);
        const long long rx1 = std::min(fw, r.x + r.width), ry1 = std::min(fh, r.y + r.height);
        const int x0 = static_cast<int>(rx0 * pw / fw), y0 = static_cast<int>(ry0 * ph / fh);
        const int x1 = static_cast<int>((rx1 * pw + fw - 1) / fw), y1 = static_cast<int>((ry1 * ph + fh - 1) / fh);
        if (x0 >= x1 || y0 >= y1) continue;
        const IntRect to{x0, y0, std::min(x1, _placed.width) - x0, std::min(y1, _placed.height) - y0};
        Scale(surface, frame, to);
        _sent.push_back({_placed.x + to.x, _placed.y + to.y, to.width, to.height});
      }
    }
    _changed.clear();
    _changedWhole = false;
    if (_pushWhole) {
      SDL_UpdateWindowSurface(_window);
      _pushWhole = false;
    } else if (!_sent.empty()) {
      SDL_UpdateWindowSurfaceRects(_window, _sent.data(), static_cast<int>(_sent.size()));
    }
  }

  // The frame into the surface inside `to` (placed coordinates); after the window changed size, each
  // surface pixel the average of the frame pixels it covers.
  void Scale(SDL_Surface* surface, const headless::FrameRows& frame, const IntRect& to) const {
    const SDL_PixelFormat* f = surface->format;
    const int rs = f->Rshift, gs = f->Gshift, bs = f->Bshift;
    const std::uint32_t opaque = f->Amask;
    auto* out = static_cast<std::uint8_t*>(surface->pixels);
    if (_identity) {
      for (int y = to.y; y < to.y + to.height; ++y) {
        auto* row = reinterpret_cast<std::uint32_t*>(out + static_cast<std::size_t>(_placed.y + y) * surface->pitch) +
                    _placed.x;
        const std::uint8_t* p = frame.pixels + static_cast<std::size_t>(y) * frame.pitch + to.x * 4;
        // Four words at a time, the same shifts for every pixel.
        using Words = std::uint32_t __attribute__((vector_size(16)));
        int x = to.x;
        for (; x + 4 <= to.x + to.width; x += 4, p += 16) {
          Words w;
          std::memcpy(&w, p, sizeof w);
          const Words out = (w & 0xFFu) << rs | ((w >> 8) & 0xFFu) << gs | ((w >> 16) & 0xFFu) << bs | opaque;
          std::memcpy(row + x, &out, sizeof out);
        }
        for (; x < to.x + to.width; ++x, p += 4)
          row[x] = std::uint32_t{p[0]} << rs | std::uint32_t{p[1]} << gs | std::uint32_t{p[2]} << bs | opaque;
      }
      return;
    }
    for (int y = to.y; y < to.y + to.height; ++y) {
      auto* row =
          reinterpret_cast<std::uint32_t*>(out + static_cast<std::size_t>(_placed.y + y) * surface->pitch) + _placed.x;
      const int fy = _rowFirst[y], ny = _rowCount[y];
      for (int x = to.x; x < to.x + to.width; ++x) {
        const int fx = _colFirst[x], nx = _colCount[x];
        std::uint32_t r = 0, g = 0, b = 0;
        for (int j = 0; j < ny; ++j) {
          const std::uint8_t* p = frame.pixels + static_cast<std::size_t>(fy + j) * frame.pitch + fx * 4;
          for (int i = 0; i < nx; ++i, p += 4) {
            r += p[0];
            g += p[1];
            b += p[2];
          }
        }
        const std::uint32_t n = static_cast<std::uint32_t>(nx * ny), half = n / 2;
        row[x] = ((r + half) / n) << rs | ((g + half) / n) << gs | ((b + half) / n) << bs | opaque;
      }
    }
  }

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
  // The surface path: the frame drawn here, what changed since the last present, where it sits.
  std::unique_ptr<Window> _soft;
  float _kx = 1, _ky = 1;  // the game's pixels to the headless frame's
  std::vector<RenderVertex> _vertices;
  std::vector<RenderBatch> _batches;
  std::vector<IntRect> _scaled;
  bool _identity = true;
  std::vector<IntRect> _changed;
  std::vector<SDL_Rect> _sent;
  bool _changedWhole = true, _pushWhole = true;
  int _surfaceWidth = 0, _surfaceHeight = 0;
  IntRect _placed;
  std::vector<int> _colFirst, _colCount, _rowFirst, _rowCount;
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
  // The entry is marked free rather than erased, since erasing would shift the slot numbers of
  // fingers still down.
  void ReleaseSlot(SDL_FingerID id) {
    for (std::size_t i = 0; i < _fingers.size(); ++i)
      if (_used[i] && _fingers[i] == id) _used[i] = false;
  }

  SDL_Window* _window = nullptr;
  bool _videoInit = false;
  bool _hadEvents = false;
  bool _textInput = false;  // SDL's text input started for a field
  // Parallel to _used and always the same length; the index is the id passed to Input. An entry
  // means something only while _used is true at that index.
  std::vector<SDL_FingerID> _fingers;
  std::vector<bool> _used;
};

}  // namespace
}  // namespace sdl

// Falls back to the headless surface when video, window or renderer creation fails, so the caller
// gets a drawable Window either way. The failed SdlWindow cleans up after itself when w goes out
// of scope.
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
