#include "puzzle/AssetRefs.h"

#include <algorithm>
#include <utility>

namespace game {

void AssetRefs::BuildCache() {
  // Pictures added since the last build (not duplicate names) make it stale.
  if (_built && _builtFor == sprites.size()) return;
  _caches.clear();
  _builtFor = sprites.size();
  for (const auto& sprite : sprites) {
    if (sprite) _caches[sprite->name] = sprite;  // a later picture of the same name wins
  }
  _built = true;
}

PicturePtr AssetRefs::Get(const std::string& name) {
  BuildCache();
  return std::as_const(*this).Get(name);
}

PicturePtr AssetRefs::Get(const std::string& name) const {
  if (!_built) {
    // Unbuilt const registry: fall back to a scan, last match wins like the map.
    for (auto it = sprites.rbegin(); it != sprites.rend(); ++it) {
      if (*it && (*it)->name == name) return *it;
    }
    return nullptr;
  }
  auto it = _caches.find(name);
  return it == _caches.end() ? nullptr : it->second;
}

void AssetRefs::Add(PicturePtr sprite) {
  if (!sprite) return;
  if (std::find(sprites.begin(), sprites.end(), sprite) != sprites.end()) return;
  sprites.push_back(std::move(sprite));
}

}  // namespace game
