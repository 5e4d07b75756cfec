#pragma once
#include <string>
#include <unordered_map>
#include <vector>

#include "puzzle/LevelConfig.h"

namespace game {

// The registry of level pictures, looked up by name.
class AssetRefs {
 public:
  std::vector<PicturePtr> sprites;

  // Builds the name map; does nothing when it is already built over the same number of pictures.
  void BuildCache();
  // Null when no picture has that name. Builds the map on first use.
  PicturePtr Get(const std::string& name);
  PicturePtr Get(const std::string& name) const;
  // Appends a picture that is present and not listed yet.
  void Add(PicturePtr sprite);

 private:
  std::unordered_map<std::string, PicturePtr> _caches;
  bool _built = false;
  std::size_t _builtFor = 0;
};

}  // namespace game
