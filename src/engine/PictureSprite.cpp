/*
 * Converts a picture's float pixels to 8-bit RGBA, wraps them in a texture and sprite, and
 * remembers the sprite in one map keyed by the picture's address. The map holds weak pointers, so
 * it keeps neither pictures nor sprites alive, and a hit counts only if both can still be locked.
 */
#include "engine/PictureSprite.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <unordered_map>
#include <vector>

namespace engine {
namespace {

struct Cached {
  std::weak_ptr<const platform::Picture> picture;
  std::weak_ptr<Sprite> sprite;
};

std::unordered_map<const platform::Picture*, Cached>& Cache() {
  static std::unordered_map<const platform::Picture*, Cached> cache;
  return cache;
}

}  // namespace

std::shared_ptr<Sprite> SpriteFromPicture(const std::shared_ptr<const platform::Picture>& picture) {
  // The product is taken in size_t so large dimensions cannot overflow int. A 3 × 2 picture needs
  // at least 6 pixels; extra ones are ignored.
  if (!picture || picture->width <= 0 || picture->height <= 0 ||
      picture->pixels.size() < static_cast<std::size_t>(picture->width) * static_cast<std::size_t>(picture->height))
    return nullptr;
  auto& cache = Cache();
  auto it = cache.find(picture.get());
  // The address alone could belong to a later picture once the first is gone; the weak pointer tells.
  if (it != cache.end() && it->second.picture.lock() == picture) {
    if (auto sprite = it->second.sprite.lock()) return sprite;
  }
  const int w = picture->width, h = picture->height;
  std::vector<std::uint8_t> rgba(static_cast<std::size_t>(w) * h * 4);
  // Out-of-range values are clamped first, then rounded: 0.5 gives 127.5, stored as 128.
  auto channel = [](float v) { return static_cast<std::uint8_t>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255)); };
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      // Pictures come bottom row first, textures top row first.
      const platform::Rgba& p = picture->PixelFromBottom(x, h - 1 - y);
      std::uint8_t* out = &rgba[(static_cast<std::size_t>(y) * w + x) * 4];
      out[0] = channel(p.r);
      out[1] = channel(p.g);
      out[2] = channel(p.b);
      out[3] = channel(p.a);
    }
  }
  auto texture = Texture::FromRgba(w, h, rgba.data(), picture->name);
  texture->SetFilter(FilterMode::Point);
  auto sprite = Sprite::Create(texture, {}, picture->name);
  // Dead entries are swept only past this size, so most insertions skip the scan. Entries with
  // live sprites stay, even beyond the limit.
  if (cache.size() > 4096) std::erase_if(cache, [](const auto& e) { return e.second.sprite.expired(); });
  cache[picture.get()] = Cached{picture, sprite};
  return sprite;
}

}  // namespace engine
