// The browser's window: frames are drawn by WebGL through SDL's GLES2 renderer, with the desktop
// window's batching and dirty-rectangle redraw (the canvas keeps its pixels between frames). Where the
// browser gives no WebGL the headless rasteriser draws instead and web/tessel-page.js copies its frame
// onto the <canvas>. The page reports pointers, keys, size, pixel ratio and safe area through the
// tessel_web_* functions below; SDL's own event handlers are taken off the page.
// The native build globs this folder too; only emscripten compiles it.
#ifdef __EMSCRIPTEN__
#include <SDL.h>
#include <emscripten.h>
#include <emscripten/html5.h>

#include <algorithm>
#include <cstring>
#include <unordered_map>
#include <vector>

#include "base/Log.h"
#include "platform/Input.h"
#include "platform/Screen.h"
#include "platform/headless/HeadlessWindow.h"
#include "platform/sdl/SdlRenderer.h"
#include "platform/web/WebPage.h"

namespace platform {
namespace web {
namespace {

struct PageState {
  int width = 0, height = 0;  // canvas backing pixels
  float dpi = 0;
  float insets[4] = {0, 0, 0, 0};  // left, top, right, bottom in backing pixels
  bool resized = false;
  bool quit = false;
};

PageState& Page() {
  static PageState s;
  return s;
}

void ApplySafeArea(int w, int h, const float* in) {
  if (in[0] <= 0 && in[1] <= 0 && in[2] <= 0 && in[3] <= 0) {
    Screen::ClearSafeArea();
    return;
  }
  const float sw = std::max(0.0f, w - in[0] - in[2]), sh = std::max(0.0f, h - in[1] - in[3]);
  Screen::SetSafeArea(Rect(in[0], in[3], sw, sh));  // y from the bottom
}

int& Frames() {
  static int n = 0;
  return n;
}

// A resize the page reported: true when the canvas took a new size (w, h).
bool TakeResize(int& w, int& h) {
  PageState& page = Page();
  if (!page.resized) return false;
  page.resized = false;
  const bool changed = page.width != w || page.height != h;
  if (changed) {
    w = std::max(1, page.width);
    h = std::max(1, page.height);
  }
  Screen::SetSize(w, h);
  if (page.dpi > 0) Screen::SetDpi(page.dpi);
  ApplySafeArea(w, h, page.insets);
  return changed;
}

class GlWindow final : public sdl::SdlRendererWindow {
 public:
  GlWindow(int width, int height) {
    _batchGeometry = true;
    _width = std::max(1, width);
    _height = std::max(1, height);
    SDL_SetHint(SDL_HINT_RENDER_DRIVER, "opengles2");
    // SDL turns its command batching off for a renderer asked for by name: every clip change and
    // geometry call would then run the GL queue on its own (state set again, a buffer upload, a draw).
    // Nothing else here touches the GL, so a frame's commands can go together at present.
    SDL_SetHint(SDL_HINT_RENDER_BATCHING, "1");
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
      base::Log::Error("[Window] SDL video init failed: {0}", SDL_GetError());
      return;
    }
    _videoInit = true;
    // The canvas keeps the last frame: a frame redraws only its changed rectangles, an idle page
    // draws nothing, and the canvas can be read back at any time.
    // SDL names the canvas "#canvas"; the page's has its own id.
    // clang-format off
    EM_ASM({
      if (typeof EGL !== 'undefined') EGL.contextAttributes.preserveDrawingBuffer = true;
      if (typeof specialHTMLTargets !== 'undefined') specialHTMLTargets['#canvas'] = Module.canvas;
    });
    // clang-format on
    _window = SDL_CreateWindow("Tessel", 0, 0, _width, _height, SDL_WINDOW_OPENGL);
    if (!_window) {
      base::Log::Error("[Window] No canvas window: {0}", SDL_GetError());
      return;
    }
    LeaveEventsToPage();
    _renderer = SDL_CreateRenderer(_window, -1, SDL_RENDERER_ACCELERATED);
    if (!_renderer) {
      base::Log::Warning("[Window] No WebGL renderer: {0}", SDL_GetError());
      return;
    }
    SDL_RendererInfo info{};
    if (SDL_GetRendererInfo(_renderer, &info) == 0)
      base::Log::Info("[Window] Drawing with {0} on a {1}x{2} canvas", info.name ? info.name : "?", _width, _height);
    WarmUp();
  }
  ~GlWindow() override {
    DestroyAllTextures();
    if (_renderer) SDL_DestroyRenderer(_renderer);
    if (_window) SDL_DestroyWindow(_window);
    if (_videoInit) SDL_QuitSubSystem(SDL_INIT_VIDEO);
  }
  bool Valid() const { return _renderer != nullptr; }

  int Width() const override { return _width; }
  int Height() const override { return _height; }
  bool Headless() const override { return false; }

  bool PollEvents() override {
    // The page's handlers feed Input; SDL's queue only holds its own window notices.
    SDL_PumpEvents();
    SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
    int w = _width, h = _height;
    if (TakeResize(w, h)) {
      base::Log::Info("[Window] Canvas {0}x{1}", w, h);
      _width = w;
      _height = h;
      SDL_SetWindowSize(_window, w, h);
      _fresh = true;
    }
    return !Page().quit;
  }

  void Render(const Color& clear, const RenderVertex* vertices, const int* indices, const RenderBatch* batches,
              std::size_t batchCount, const FrameDamage& damage) override {
    SdlRendererWindow::Render(clear, vertices, indices, batches, batchCount, damage);
    _drawn = true;
  }

  void Present() override {
    if (!_drawn || !_renderer) return;
    _drawn = false;
    SDL_RenderPresent(_renderer);
    ++Frames();
  }

  bool ReadPixels(std::vector<std::uint8_t>& rgba) override {
    if (!_renderer) return false;
    rgba.resize(static_cast<std::size_t>(_width) * _height * 4);
    return SDL_RenderReadPixels(_renderer, nullptr, SDL_PIXELFORMAT_RGBA32, rgba.data(), _width * 4) == 0;
  }

 private:
  // The GL's first-time costs, paid at start instead of in a popup's or a drag's frame: the shader
  // programs of solid and textured triangles are compiled at their first draw, and SDL streams each
  // frame's vertices through a ring of buffers that each grow (a reallocation) whenever a frame is
  // bigger than any before it in that buffer. Degenerate triangles off the canvas draw nothing.
  void WarmUp() {
    // A whole 30 x 30 board redrawn with its clues sends about 600 quads (SDL expands them to a vertex
    // per index): room for three times that.
    constexpr int kQuads = 2048;
    constexpr int kRing = 8;  // SDL's ring of vertex buffers
    std::vector<SDL_Vertex> vertices(4, SDL_Vertex{{-16.0f, -16.0f}, {0, 0, 0, 0}, {0.0f, 0.0f}});
    std::vector<int> indices(static_cast<std::size_t>(kQuads) * 6, 0);
    const Uint32 pixel = 0;
    SDL_Texture* texture = SDL_CreateTexture(_renderer, SDL_PIXELFORMAT_RGBA32, SDL_TEXTUREACCESS_STATIC, 1, 1);
    if (texture) {
      SDL_UpdateTexture(texture, nullptr, &pixel, 4);
      SDL_SetTextureBlendMode(texture, SDL_BLENDMODE_BLEND);
    }
    SDL_SetRenderDrawBlendMode(_renderer, SDL_BLENDMODE_BLEND);
    for (int i = 0; i < kRing; ++i) {
      // Textured vertices are the larger kind: the buffers grow once to what either needs.
      SDL_RenderGeometry(_renderer, texture, vertices.data(), 4, indices.data(), static_cast<int>(indices.size()));
      SDL_RenderGeometry(_renderer, nullptr, vertices.data(), 4, indices.data(), 6);
      SDL_RenderFlush(_renderer);
    }
    if (texture) SDL_DestroyTexture(texture);
  }

  // A new canvas size holds nothing defined: the next frame is drawn whole.
  bool BeginRender() override {
    const bool fresh = _fresh;
    _fresh = false;
    return fresh;
  }

  // SDL listens for the page's input, keys and focus too; the page's own handlers (tessel-page.js)
  // already pass them on, and SDL's would cancel the browser's default actions for keys and touches.
  static void LeaveEventsToPage() {
    const char* canvas = "#canvas";
    emscripten_set_mousemove_callback(canvas, nullptr, 0, nullptr);
    emscripten_set_mousedown_callback(canvas, nullptr, 0, nullptr);
    emscripten_set_mouseup_callback(EMSCRIPTEN_EVENT_TARGET_DOCUMENT, nullptr, 0, nullptr);
    emscripten_set_mouseenter_callback(canvas, nullptr, 0, nullptr);
    emscripten_set_mouseleave_callback(canvas, nullptr, 0, nullptr);
    emscripten_set_wheel_callback(canvas, nullptr, 0, nullptr);
    emscripten_set_focus_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, nullptr, 0, nullptr);
    emscripten_set_blur_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, nullptr, 0, nullptr);
    emscripten_set_touchstart_callback(canvas, nullptr, 0, nullptr);
    emscripten_set_touchend_callback(canvas, nullptr, 0, nullptr);
    emscripten_set_touchmove_callback(canvas, nullptr, 0, nullptr);
    emscripten_set_touchcancel_callback(canvas, nullptr, 0, nullptr);
    emscripten_set_keydown_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, nullptr, 0, nullptr);
    emscripten_set_keyup_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, nullptr, 0, nullptr);
    emscripten_set_keypress_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, nullptr, 0, nullptr);
    emscripten_set_resize_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, nullptr, 0, nullptr);
    emscripten_set_visibilitychange_callback(nullptr, 0, nullptr);
    emscripten_set_beforeunload_callback(nullptr, nullptr);
  }

  SDL_Window* _window = nullptr;
  bool _videoInit = false;
  bool _fresh = true;
  bool _drawn = false;
};

// Without WebGL: the headless rasteriser draws and the page copies the changed part of its frame.
class SoftwareWindow final : public Window {
 public:
  SoftwareWindow(int width, int height) { Open(width, height); }

  int Width() const override { return _width; }
  int Height() const override { return _height; }
  bool Headless() const override { return false; }

  bool PollEvents() override {
    PageState& page = Page();
    if (page.resized) {
      int w = _width, h = _height;
      if (TakeResize(w, h)) Reopen(w, h);
      _dirty = true;
      _whole = true;
    }
    return !page.quit;
  }

  int CreateTexture(int width, int height, const std::uint8_t* rgba, bool linear) override {
    const int inner = _inner->CreateTexture(width, height, rgba, linear);
    if (!inner) return 0;
    const int id = _nextId++;
    Tex& t = _textures[id];
    t.inner = inner;
    t.width = width;
    t.height = height;
    t.linear = linear;
    if (rgba) t.pixels.assign(rgba, rgba + static_cast<std::size_t>(width) * height * 4);
    _dirty = true;
    TextureChanged(id);
    return id;
  }
  void UpdateTexture(int id, const std::uint8_t* rgba, const IntRect& region) override {
    auto it = _textures.find(id);
    if (it == _textures.end() || !rgba) return;
    Tex& t = it->second;
    _inner->UpdateTexture(t.inner, rgba, region);
    // The kept copy takes the changed rows' span too (a new glyph, not the whole atlas).
    const std::size_t pitch = static_cast<std::size_t>(t.width) * 4;
    t.pixels.resize(pitch * t.height);
    const int x0 = std::max(0, region.x), x1 = std::min(t.width, region.x + region.width);
    for (int y = std::max(0, region.y); y < std::min(t.height, region.y + region.height) && x0 < x1; ++y) {
      const std::size_t at = static_cast<std::size_t>(y) * pitch + static_cast<std::size_t>(x0) * 4;
      std::copy(rgba + at, rgba + at + static_cast<std::size_t>(x1 - x0) * 4,
                t.pixels.begin() + static_cast<std::ptrdiff_t>(at));
    }
    _dirty = true;
    TextureChanged(id);
  }
  void SetTextureFilter(int id, bool linear) override {
    auto it = _textures.find(id);
    if (it == _textures.end()) return;
    it->second.linear = linear;
    _inner->SetTextureFilter(it->second.inner, linear);
    _dirty = true;
    TextureChanged(id);
  }
  void DestroyTexture(int id) override {
    auto it = _textures.find(id);
    if (it == _textures.end()) return;
    _inner->DestroyTexture(it->second.inner);
    _textures.erase(it);
    _dirty = true;
    TextureChanged(id);
  }

  // A frame whose draw list and textures equal the last one's is not drawn again, nor put on the
  // page: an idle menu then costs a comparison of a few kilobytes. Otherwise only the changed
  // rectangles are drawn and copied to the page.
  void Render(const Color& clear, const RenderVertex* vertices, const int* indices, const RenderBatch* batches,
              std::size_t batchCount, const FrameDamage& damage) override {
    std::size_t vertexCount = 0, indexCount = 0;
    for (std::size_t i = 0; i < batchCount; ++i) {
      vertexCount = std::max(vertexCount, static_cast<std::size_t>(batches[i].firstVertex + batches[i].vertexCount));
      indexCount = std::max(indexCount, static_cast<std::size_t>(batches[i].firstIndex + batches[i].indexCount));
    }
    const bool same = !_dirty && clear.r == _clear.r && clear.g == _clear.g && clear.b == _clear.b &&
                      clear.a == _clear.a && Same(_vertices, vertices, vertexCount) &&
                      Same(_indices, indices, indexCount) && SameBatches(batches, batchCount);
    if (same) return;
    _clear = clear;
    _vertices.assign(vertices, vertices + vertexCount);
    _indices.assign(indices, indices + indexCount);
    _batches.assign(batches, batches + batchCount);
    // Batches name our texture ids; the rasteriser knows its own.
    for (RenderBatch& b : _batches) b.texture = InnerId(b.texture);
    FrameDamage d = damage;
    if (_whole) d.full = true;
    _inner->Render(clear, _vertices.data(), _indices.data(), _batches.data(), _batches.size(), d);
    for (std::size_t i = 0; i < batchCount; ++i) _batches[i].texture = batches[i].texture;
    // What the page needs: the changed rectangles' bounds, added to any not yet copied.
    IntRect r{0, 0, _width, _height};
    if (!d.full) {
      if (d.count == 0) {
        _dirty = false;
        return;
      }
      r = d.rects[0];
      for (int i = 1; i < d.count; ++i) r = Bounds(r, d.rects[i]);
    }
    _pending = _changed ? Bounds(_pending, r) : r;
    _whole = false;
    _dirty = false;
    _changed = true;
  }

  void Present() override {
    if (!_changed) return;
    _changed = false;
    const bool whole = _frame.size() != static_cast<std::size_t>(_width) * _height * 4;
    if (whole ? !_inner->ReadPixels(_frame) : !_inner->ReadPixelsRegion(_frame, _pending)) return;
    ++Frames();
    if (whole) _pending = {0, 0, _width, _height};
    Blit(_frame.data(), _width, _height, _pending);
  }

  bool ReadPixels(std::vector<std::uint8_t>& rgba) override { return _inner->ReadPixels(rgba); }
  bool SavePng(const std::string& path) override { return _inner->SavePng(path); }

 private:
  struct Tex {
    int inner = 0;
    int width = 0, height = 0;
    bool linear = false;
    std::vector<std::uint8_t> pixels;  // kept to upload again after a resize
  };

  template <typename T>
  static bool Same(const std::vector<T>& last, const T* now, std::size_t count) {
    return last.size() == count && (count == 0 || std::memcmp(last.data(), now, count * sizeof(T)) == 0);
  }
  bool SameBatches(const RenderBatch* now, std::size_t count) const {
    if (_batches.size() != count) return false;
    for (std::size_t i = 0; i < count; ++i) {
      const RenderBatch &a = _batches[i], &b = now[i];
      if (a.texture != b.texture || a.clip != b.clip || a.firstVertex != b.firstVertex ||
          a.vertexCount != b.vertexCount || a.firstIndex != b.firstIndex || a.indexCount != b.indexCount)
        return false;
      if (a.clip && (a.clipRect.x != b.clipRect.x || a.clipRect.y != b.clipRect.y ||
                     a.clipRect.width != b.clipRect.width || a.clipRect.height != b.clipRect.height))
        return false;
    }
    return true;
  }
  int InnerId(int id) const {
    if (!id) return 0;
    auto it = _textures.find(id);
    return it == _textures.end() ? 0 : it->second.inner;
  }

  void Open(int width, int height) {
    _width = std::max(1, width);
    _height = std::max(1, height);
    _inner = headless::CreateHeadlessWindow(_width, _height);
  }
  // A new size needs a new surface; its textures are uploaded again under the same ids.
  void Reopen(int width, int height) {
    base::Log::Info("[Window] Canvas {0}x{1}", width, height);
    Open(width, height);
    for (auto& [id, t] : _textures)
      t.inner = _inner->CreateTexture(t.width, t.height, t.pixels.empty() ? nullptr : t.pixels.data(), t.linear);
    _vertices.clear();
    _frame.clear();
    _whole = true;
  }

  static IntRect Bounds(const IntRect& a, const IntRect& b) {
    const int x0 = std::min(a.x, b.x), y0 = std::min(a.y, b.y);
    const int x1 = std::max(a.x + a.width, b.x + b.width), y1 = std::max(a.y + a.height, b.y + b.height);
    return {x0, y0, x1 - x0, y1 - y0};
  }

  // The page copies only the region of the frame.
  static void Blit(const std::uint8_t* rgba, int w, int h, const IntRect& r) {
    // clang-format off
    EM_ASM({ if (Module.tesselBlit) Module.tesselBlit($0, $1, $2, $3, $4, $5, $6); }, rgba, w, h, r.x, r.y, r.width, r.height);
    // clang-format on
  }

  std::unique_ptr<Window> _inner;
  int _width = 0, _height = 0;
  std::unordered_map<int, Tex> _textures;
  int _nextId = 1;
  bool _dirty = true;
  bool _changed = false;
  bool _whole = true;  // the surface is new: the next frame is drawn whole
  IntRect _pending;    // changed since the page's last copy
  Color _clear;
  std::vector<RenderVertex> _vertices;
  std::vector<int> _indices;
  std::vector<RenderBatch> _batches;
  std::vector<std::uint8_t> _frame;
};

// Browser pointer ids are arbitrary; the game sees 0, 1, 2... in order of arrival.
std::vector<int>& FingerIds() {
  static std::vector<int> ids;
  return ids;
}

int Slot(int pointerId, bool create) {
  auto& ids = FingerIds();
  for (std::size_t i = 0; i < ids.size(); ++i)
    if (ids[i] == pointerId) return static_cast<int>(i);
  if (!create) return -1;
  for (std::size_t i = 0; i < ids.size(); ++i)
    if (ids[i] == -1) {
      ids[i] = pointerId;
      return static_cast<int>(i);
    }
  ids.push_back(pointerId);
  return static_cast<int>(ids.size() - 1);
}

}  // namespace

void SetInitialPage(int width, int height, float dpi, const float insets[4]) {
  PageState& p = Page();
  p.width = width;
  p.height = height;
  p.dpi = dpi;
  std::copy(insets, insets + 4, p.insets);
  p.resized = true;
}

int BlitCount() { return Frames(); }

namespace {
bool gSoftware = false;
}  // namespace

void SetSoftwareDrawing(bool on) { gSoftware = on; }

}  // namespace web

std::unique_ptr<Window> CreateWindow(const WindowConfig& config) {
  if (web::gSoftware) return std::make_unique<web::SoftwareWindow>(config.width, config.height);
  auto gl = std::make_unique<web::GlWindow>(config.width, config.height);
  if (gl->Valid()) return gl;
  gl.reset();
  base::Log::Warning("[Window] Drawing without WebGL");
  return std::make_unique<web::SoftwareWindow>(config.width, config.height);
}

}  // namespace platform

// ---- called by the page --------------------------------------------------------------------------

using platform::web::Page;

extern "C" {

// phase 0 down, 1 move, 2 up, 3 cancel; x, y in canvas pixels from the top-left.
EMSCRIPTEN_KEEPALIVE void tessel_web_pointer(int phase, int pointerId, float x, float y) {
  const int slot = platform::web::Slot(pointerId, phase == 0);
  if (slot < 0) return;
  const int h = platform::Screen::Height();
  const platform::Vec2 p{x, static_cast<float>(h) - y};
  switch (phase) {
    case 0: platform::Input::FingerDown(slot, p); break;
    case 1: platform::Input::FingerMove(slot, p); break;
    default:
      platform::Input::FingerUp(slot, p, phase == 3);
      platform::web::FingerIds()[static_cast<std::size_t>(slot)] = -1;
      break;
  }
}

EMSCRIPTEN_KEEPALIVE void tessel_web_wheel(float dx, float dy) { platform::Input::MouseWheel({dx, dy}); }

// name: an SDL key name ("z", "Escape", "Left"...).
EMSCRIPTEN_KEEPALIVE int tessel_web_key(const char* name, int down) {
  const platform::Key key = platform::Input::KeyFromName(name ? name : "");
  if (!key) return 0;
  platform::Input::KeyEvent(key, down != 0);
  return 1;
}

EMSCRIPTEN_KEEPALIVE void tessel_web_resize(int width, int height, float dpi, float left, float top, float right,
                                            float bottom) {
  const float insets[4] = {left, top, right, bottom};
  platform::web::SetInitialPage(width, height, dpi, insets);
}

EMSCRIPTEN_KEEPALIVE void tessel_web_pause(int paused) {
  if (platform::Window* w = platform::CurrentWindow(); w && w->onPause) w->onPause(paused != 0);
}

EMSCRIPTEN_KEEPALIVE int tessel_web_blits() { return platform::web::BlitCount(); }

}  // extern "C"

#endif  // __EMSCRIPTEN__
