#pragma once
// Textures (RGBA8 pixels on the CPU, uploaded to the renderer when drawn) and sprites (a region of a
// texture with 9-slice borders). A PNG loaded from a file is decoded when first drawn or read, lets
// go of its CPU pixels once the renderer holds them (every back end keeps its own copy) and reads the
// file again if they are asked for.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/Math.h"

namespace engine {

enum class FilterMode { Point, Bilinear };

class Texture {
 public:
  Texture(int width, int height, std::string name = {});
  ~Texture();
  Texture(const Texture&) = delete;
  Texture& operator=(const Texture&) = delete;

  // A PNG (or any SDL2_image format). Cached by path; null and an error in the log when unreadable. A
  // PNG whose header reads is decoded at its first use; should its pixels then not decode, it is
  // transparent (and the log says why).
  static std::shared_ptr<Texture> Load(const std::string& path);

  // Load in two halves, so the decoding can run on another thread: Decode touches nothing shared
  // (any thread), Adopt makes its pixels the cached texture of the path (the main thread, as Load).
  struct Decoded {
    int width = 0, height = 0;
    std::vector<std::uint8_t> rgba;  // top row first
  };
  static std::optional<Decoded> Decode(const std::string& path);
  // Decode on a thread SDL did not start, freeing SDL's state for that thread (its error text) after.
  static std::optional<Decoded> DecodeOffThread(const std::string& path);
  static std::shared_ptr<Texture> Adopt(const std::string& path, Decoded pixels);
  // The texture of a path loaded earlier and still in memory, else null (nothing is read).
  static std::shared_ptr<Texture> Loaded(const std::string& path);
  // Pixels as RGBA8, top row first.
  static std::shared_ptr<Texture> FromRgba(int width, int height, const std::uint8_t* rgba, std::string name = {});
  // Colours bottom row first (the order level pictures come in).
  static std::shared_ptr<Texture> FromColors(int width, int height, const Color* pixels, std::string name = {});
  // A 1×1 white texture used for solid quads.
  static const std::shared_ptr<Texture>& White();
  // Forgets every loaded picture, also those kept alive for a scene opened again.
  static void ClearCache();

  int Width() const { return _width; }
  int Height() const { return _height; }
  const std::string& Name() const { return _name; }
  FilterMode Filter() const { return _filter; }
  void SetFilter(FilterMode f);

  // Whether the CPU pixels are in memory (a texture from a file has none before its first use and
  // drops them after its upload).
  bool HasPixels() const { return !_rgba.empty(); }

  // Pixel access, (0, 0) at the bottom-left like the level pictures.
  Color GetPixel(int x, int y) const;
  void SetPixel(int x, int y, const Color& c);
  void SetPixels(const Color* bottomRowFirst);  // Width()*Height() colours
  // Uploads changed pixels at the next draw: all of them, or only a region (from the top-left).
  void Apply();
  void ApplyRegion(int x, int y, int width, int height);
  const std::vector<std::uint8_t>& Rgba() const {  // top row first
    EnsurePixels();
    return _rgba;
  }
  // Changing pixels keeps them: the texture is no longer the file's.
  std::vector<std::uint8_t>& MutableRgba() {
    EnsurePixels();
    _path.clear();
    return _rgba;
  }

  // Renderer side (the application's renderer).
  int BackendId();  // uploads if needed; 0 when there is no renderer

 private:
  // Reads the file again when the pixels were dropped (transparent when it is gone).
  void EnsurePixels() const;

  int _width, _height;
  std::string _name;
  FilterMode _filter = FilterMode::Bilinear;
  mutable std::vector<std::uint8_t> _rgba;  // empty once dropped
  std::string _path;                        // the file the pixels came from and can be read again from
  std::uint64_t _version = 1;
  std::uint64_t _uploadedVersion = 0;
  // What changed since the last upload: everything, or the rectangle x0..x1, y0..y1 (empty: x0 >= x1).
  bool _changedAll = false;
  int _changedX0 = 0, _changedY0 = 0, _changedX1 = 0, _changedY1 = 0;
  std::uint64_t _backendGeneration = 0;
  int _backendId = 0;
  bool _filterChanged = false;
};

// Border widths in pixels, like the mobile engine's Vector4 (left, bottom, right, top).
struct SpriteBorder {
  float left = 0, bottom = 0, right = 0, top = 0;
  bool IsZero() const { return left == 0 && bottom == 0 && right == 0 && top == 0; }
};

class Sprite {
 public:
  Sprite(std::shared_ptr<Texture> texture, Rect pixelRect, SpriteBorder border = {}, std::string name = {});
  // The whole texture.
  static std::shared_ptr<Sprite> Create(std::shared_ptr<Texture> texture, SpriteBorder border = {},
                                        std::string name = {});
  // Loads a PNG into a sprite named after the file (without folder and extension).
  static std::shared_ptr<Sprite> Load(const std::string& path, SpriteBorder border = {});

  const std::shared_ptr<Texture>& GetTexture() const { return _texture; }
  // Region in texture pixels, (0, 0) at the bottom-left.
  const Rect& PixelRect() const { return _rect; }
  const SpriteBorder& Border() const { return _border; }
  const std::string& Name() const { return _name; }
  float PixelsPerUnit() const { return _pixelsPerUnit; }
  void SetPixelsPerUnit(float ppu) { _pixelsPerUnit = ppu > 0 ? ppu : 100; }
  // Texture coordinates of the region (u right, v down as the renderer wants them).
  Rect UvRect() const;

 private:
  std::shared_ptr<Texture> _texture;
  Rect _rect;
  SpriteBorder _border;
  std::string _name;
  float _pixelsPerUnit = 100;
};

}  // namespace engine
