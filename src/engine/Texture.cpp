/*
 * Shares pictures by path and hands their pixels to the current window's renderer. Load asks the
 * path cache first and otherwise usually makes a texture that knows only its size; EnsurePixels
 * decodes the file once something reads or draws it, and BackendId uploads the pixels and drops
 * those it can read again. The cache holds weak references, so a second list of strong ones
 * decides how long an unused picture survives. Neither has a lock, so another thread may only
 * decode, and Adopt then enters the result on the main thread.
 */
#include "engine/Texture.h"

#include <SDL.h>
#include <SDL_image.h>

#include <algorithm>
#include <filesystem>
#include <map>

#include "base/Log.h"
#include "platform/Pictures.h"
#include "platform/Window.h"

namespace engine {
namespace {
// Weak, so the map alone keeps no texture alive. An expired entry stays until its path is loaded
// again or ClearCache runs.
std::map<std::string, std::weak_ptr<Texture>>& Cache() {
  static std::map<std::string, std::weak_ptr<Texture>> c;
  return c;
}
// Pictures loaded from files stay alive for a while after their last user lets go, so a scene opened
// again (a level after the menu) neither decodes its PNGs nor uploads them again. The least
// recently used go first once the budget is spent.
constexpr std::size_t kKeepBytes = 16u << 20;
// bytes counts every kept texture at width × height × 4, whether its pixels are in memory or not,
// and must change together with the list.
struct Kept {
  std::vector<std::shared_ptr<Texture>> textures;  // oldest first
  std::size_t bytes = 0;
};
Kept& Keep() {
  static Kept k;
  return k;
}
// Marks a texture as just used and drops the oldest ones over budget. A 1024×1024 picture counts 4
// MiB, so four fit and a fifth pushes out the first.
void KeepAlive(const std::shared_ptr<Texture>& t) {
  Kept& k = Keep();
  const std::size_t size = static_cast<std::size_t>(t->Width()) * t->Height() * 4;
  // A picture larger than the whole budget would push out all the others and then itself, so it
  // lives only as long as its users.
  if (size > kKeepBytes) return;
  if (auto it = std::find(k.textures.begin(), k.textures.end(), t); it != k.textures.end()) {
    // Touching A in A, B, C gives B, C, A; the bytes were counted when it was added.
    std::rotate(it, it + 1, k.textures.end());  // most recent last
    return;
  }
  k.textures.push_back(t);
  k.bytes += size;
  while (k.bytes > kKeepBytes) {
    // The erase may destroy the texture, so its size is taken off first. The loop stops at the
    // newest at the latest, which fits the budget alone.
    const auto& oldest = k.textures.front();
    k.bytes -= static_cast<std::size_t>(oldest->Width()) * oldest->Height() * 4;
    k.textures.erase(k.textures.begin());
  }
}
std::uint8_t ToByte(float v) {
  // Written as a negation so NaN gives 0 too; converting it to an integer would be undefined.
  if (!(v > 0)) return 0;
  if (v >= 1) return 255;
  // Rounds to nearest: 0.5 gives 128.
  return static_cast<std::uint8_t>(v * 255.0f + 0.5f);
}
}  // namespace

// Starts opaque white. The pixel buffer is sized from the clamped members, which are declared
// before it and so are set first.
Texture::Texture(int width, int height, std::string name)
    : _width(std::max(1, width)),
      _height(std::max(1, height)),
      _name(std::move(name)),
      _rgba(static_cast<std::size_t>(_width) * _height * 4, 255) {}

// The id belongs to the window generation that created it, so under another generation it must not
// be destroyed.
Texture::~Texture() {
  platform::Window* w = platform::CurrentWindow();
  if (w && _backendId != 0 && _backendGeneration == w->Generation()) w->DestroyTexture(_backendId);
}

std::shared_ptr<Texture> Texture::Loaded(const std::string& path) {
  auto& cache = Cache();
  if (auto it = cache.find(path); it != cache.end())
    if (auto t = it->second.lock()) {
      // A hit counts as a use and moves the picture to the young end of the kept list.
      KeepAlive(t);
      return t;
    }
  return nullptr;
}

std::shared_ptr<Texture> Texture::Load(const std::string& path) {
  if (auto t = Loaded(path)) return t;
  // A PNG's size is in its header: its pixels are decoded when first drawn or read, so art a scene
  // builds but does not show yet (the result's frame, the comets' halo) costs neither time nor memory.
  if (const auto size = platform::ReadPictureSize(path)) {
    // Made as 1×1 so the constructor allocates just four bytes; the real size follows and the
    // emptied buffer marks the pixels as not yet read.
    auto t = std::make_shared<Texture>(1, 1, std::filesystem::path(path).stem().string());
    t->_width = size->first;
    t->_height = size->second;
    t->_rgba.clear();
    t->_path = path;
    Cache()[path] = t;
    KeepAlive(t);
    return t;
  }
  // With no size from the header the file is decoded whole at once, and a failure shows here as
  // null.
  auto decoded = Decode(path);
  return decoded ? Adopt(path, std::move(*decoded)) : nullptr;
}

std::optional<Texture::Decoded> Texture::Decode(const std::string& path) {
  SDL_Surface* loaded = IMG_Load(path.c_str());
  if (!loaded) {
    base::Log::Error("[Texture] Can not load {0}: {1}", path, IMG_GetError());
    return std::nullopt;
  }
  // RGBA32 means the bytes lie in the order R, G, B, A on any byte order of the machine.
  SDL_Surface* rgba = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_RGBA32, 0);
  SDL_FreeSurface(loaded);
  if (!rgba) {
    base::Log::Error("[Texture] Can not convert {0}: {1}", path, SDL_GetError());
    return std::nullopt;
  }
  Decoded d;
  d.width = std::max(1, rgba->w);
  d.height = std::max(1, rgba->h);
  d.rgba.assign(static_cast<std::size_t>(d.width) * d.height * 4, 0);
  SDL_LockSurface(rgba);
  for (int y = 0; y < rgba->h; ++y) {
    // A surface row may be padded (pitch above width × 4) while the result is packed, so rows are
    // copied one by one.
    const auto* row = static_cast<const std::uint8_t*>(rgba->pixels) + static_cast<std::size_t>(y) * rgba->pitch;
    std::copy(row, row + rgba->w * 4, d.rgba.begin() + static_cast<std::ptrdiff_t>(y) * d.width * 4);
  }
  SDL_UnlockSurface(rgba);
  SDL_FreeSurface(rgba);
  return d;
}

std::optional<Texture::Decoded> Texture::DecodeOffThread(const std::string& path) {
  auto decoded = Decode(path);
  // Comes after Decode, whose log lines still read this thread's SDL error text.
  SDL_TLSCleanup();
  return decoded;
}

// If the path was loaded while the pixels were being decoded, the existing texture wins and the
// new pixels are dropped.
std::shared_ptr<Texture> Texture::Adopt(const std::string& path, Decoded pixels) {
  if (auto t = Loaded(path)) return t;
  // The length must match exactly, 24 bytes for 2×3, because EnsurePixels takes any other length
  // for dropped pixels.
  if (pixels.width <= 0 || pixels.height <= 0 ||
      pixels.rgba.size() != static_cast<std::size_t>(pixels.width) * pixels.height * 4)
    return nullptr;
  auto t = std::make_shared<Texture>(1, 1, std::filesystem::path(path).stem().string());
  t->_width = pixels.width;
  t->_height = pixels.height;
  t->_rgba = std::move(pixels.rgba);
  t->_path = path;
  Cache()[path] = t;
  KeepAlive(t);
  return t;
}

// rgba must hold width × height × 4 bytes; null leaves the texture white. With no path to read
// again, the pixels stay in memory after the upload.
std::shared_ptr<Texture> Texture::FromRgba(int width, int height, const std::uint8_t* rgba, std::string name) {
  auto t = std::make_shared<Texture>(width, height, std::move(name));
  if (rgba) std::copy(rgba, rgba + t->_rgba.size(), t->_rgba.begin());
  return t;
}

std::shared_ptr<Texture> Texture::FromColors(int width, int height, const Color* pixels, std::string name) {
  auto t = std::make_shared<Texture>(width, height, std::move(name));
  if (pixels) t->SetPixels(pixels);
  return t;
}

const std::shared_ptr<Texture>& Texture::White() {
  static const std::shared_ptr<Texture> white = [] {
    auto t = std::make_shared<Texture>(1, 1, "white");
    t->SetFilter(FilterMode::Point);
    return t;
  }();
  return white;
}

// Only marks the change; several calls before one draw end in a single upload.
void Texture::Apply() {
  ++_version;
  _changedAll = true;
}

void Texture::ApplyRegion(int x, int y, int width, int height) {
  x = std::max(0, x);
  y = std::max(0, y);
  const int x1 = std::min(_width, x + width), y1 = std::min(_height, y + height);
  if (x >= x1 || y >= y1) return;
  ++_version;
  // Grows one rectangle around all changes: 0..4 and 8..10 become 0..10, with the untouched pixels
  // between uploaded too.
  if (_changedX0 >= _changedX1) {
    _changedX0 = x, _changedY0 = y, _changedX1 = x1, _changedY1 = y1;
  } else {
    _changedX0 = std::min(_changedX0, x), _changedY0 = std::min(_changedY0, y);
    _changedX1 = std::max(_changedX1, x1), _changedY1 = std::max(_changedY1, y1);
  }
}

// Textures still in use live on, but the next Load of their path makes a new one.
void Texture::ClearCache() {
  Cache().clear();
  Keep() = {};
}

// Takes effect at the next BackendId; a texture not uploaded yet is simply created with the new
// filter.
void Texture::SetFilter(FilterMode f) {
  if (_filter == f) return;
  _filter = f;
  _filterChanged = true;
}

// A buffer of the wrong length means the pixels were dropped. Pixels brought back after an upload
// stay until the texture is created anew in a renderer.
void Texture::EnsurePixels() const {
  const std::size_t size = static_cast<std::size_t>(_width) * _height * 4;
  if (_rgba.size() == size) return;
  auto decoded = _path.empty() ? std::nullopt : Decode(_path);
  // Callers already rely on the known size, so a file that has since changed its dimensions counts
  // as unreadable.
  if (decoded && decoded->width == _width && decoded->height == _height) {
    _rgba = std::move(decoded->rgba);
  } else {
    _rgba.assign(size, 0);
  }
}

Color Texture::GetPixel(int x, int y) const {
  EnsurePixels();
  x = std::clamp(x, 0, _width - 1);
  y = std::clamp(y, 0, _height - 1);
  // Rows are stored top first, so y is flipped: at height 4, y = 0 reads row 3.
  const std::size_t i = (static_cast<std::size_t>(_height - 1 - y) * _width + x) * 4;
  return {_rgba[i] / 255.0f, _rgba[i + 1] / 255.0f, _rgba[i + 2] / 255.0f, _rgba[i + 3] / 255.0f};
}

// Ignores points outside, where GetPixel clamps to the edge. The change is not uploaded until
// Apply or ApplyRegion.
void Texture::SetPixel(int x, int y, const Color& c) {
  if (x < 0 || y < 0 || x >= _width || y >= _height) return;
  // Called for its effects: it brings the pixels back and forgets the path, so an upload will not
  // drop the edited pixels.
  MutableRgba();
  const std::size_t i = (static_cast<std::size_t>(_height - 1 - y) * _width + x) * 4;
  _rgba[i] = ToByte(c.r);
  _rgba[i + 1] = ToByte(c.g);
  _rgba[i + 2] = ToByte(c.b);
  _rgba[i + 3] = ToByte(c.a);
}

void Texture::SetPixels(const Color* px) {
  for (int y = 0; y < _height; ++y)
    for (int x = 0; x < _width; ++x) SetPixel(x, y, px[static_cast<std::size_t>(y) * _width + x]);
  Apply();
}

int Texture::BackendId() {
  platform::Window* w = platform::CurrentWindow();
  if (!w) return 0;
  // A new window generation voids the old id, so the texture is created again, reading the file
  // again if needed. An id of 0 is tried again at the next call.
  if (_backendId == 0 || _backendGeneration != w->Generation()) {
    EnsurePixels();
    _backendId = w->CreateTexture(_width, _height, _rgba.data(), _filter == FilterMode::Bilinear);
    _backendGeneration = w->Generation();
    _uploadedVersion = _version;
    _changedAll = false;
    _changedX0 = _changedX1 = 0;
    _filterChanged = false;
    // The back end has its own copy; a file's pixels can be read again should another window need them.
    if (_backendId != 0 && !_path.empty()) std::vector<std::uint8_t>().swap(_rgba);
    return _backendId;
  }
  if (_uploadedVersion != _version) {
    EnsurePixels();
    // The version moves only in Apply, which sets _changedAll, and in ApplyRegion, which leaves a
    // rectangle that is not empty, so there is always something to upload here.
    const platform::IntRect region =
        _changedAll ? platform::IntRect{0, 0, _width, _height}
                    : platform::IntRect{_changedX0, _changedY0, _changedX1 - _changedX0, _changedY1 - _changedY0};
    w->UpdateTexture(_backendId, _rgba.data(), region);
    _uploadedVersion = _version;
    _changedAll = false;
    _changedX0 = _changedX1 = 0;
  }
  if (_filterChanged) {
    w->SetTextureFilter(_backendId, _filter == FilterMode::Bilinear);
    _filterChanged = false;
  }
  return _backendId;
}

// ---- Sprite ---------------------------------------------------------------------------------------

Sprite::Sprite(std::shared_ptr<Texture> texture, Rect pixelRect, SpriteBorder border, std::string name)
    : _texture(std::move(texture)), _rect(pixelRect), _border(border), _name(std::move(name)) {}

std::shared_ptr<Sprite> Sprite::Create(std::shared_ptr<Texture> texture, SpriteBorder border, std::string name) {
  if (!texture) return nullptr;
  const Rect r(0, 0, static_cast<float>(texture->Width()), static_cast<float>(texture->Height()));
  if (name.empty()) name = texture->Name();
  return std::make_shared<Sprite>(std::move(texture), r, border, std::move(name));
}

// Goes through the texture cache, so two sprites of one path share a texture while each keeps its
// own border.
std::shared_ptr<Sprite> Sprite::Load(const std::string& path, SpriteBorder border) {
  auto t = Texture::Load(path);
  if (!t) return nullptr;
  return Create(t, border, std::filesystem::path(path).stem().string());
}

Rect Sprite::UvRect() const {
  const float tw = static_cast<float>(_texture->Width()), th = static_cast<float>(_texture->Height());
  // u right; v down from the top row.
  return Rect::MinMax(_rect.xMin() / tw, 1 - _rect.yMax() / th, _rect.xMax() / tw, 1 - _rect.yMin() / th);
}

}  // namespace engine
