/*
 * Loads menu sprites and interface icons by name and remembers the outcome of each lookup for the
 * life of the process. Get and Icon both go through LoadOnce, whose keys start with the folder
 * name so equal file names in the two folders stay apart. The shared cache has no lock, so calls
 * must not overlap across threads.
 */
#include "menus/MenuArt.h"

#include <filesystem>
#include <map>
#include <set>

#include "base/Log.h"
#include "platform/Assets.h"

namespace game::MenuArt {
namespace {

// `missing` also holds the "fallback-noted/" markers that keep Icon from logging the same fallback
// twice.
struct Cache {
  std::map<std::string, std::shared_ptr<engine::Sprite>> sprites;
  std::set<std::string> missing;
};

Cache& TheCache() {
  static Cache cache;
  return cache;
}

// The same borders the drawing tool authored the panels with.
engine::SpriteBorder BorderOf(const std::string& name) {
  static const std::map<std::string, float> borders{{kTileFrame, 44}, {kTopBar, 40}, {kPill, 30}, {kSliderTrack, 14}};
  auto it = borders.find(name);
  if (it == borders.end()) return {};
  return {it->second, it->second, it->second, it->second};
}

std::shared_ptr<engine::Sprite> LoadOnce(const std::string& key, const std::filesystem::path& path,
                                         engine::SpriteBorder border, bool quiet) {
  Cache& cache = TheCache();
  if (auto it = cache.sprites.find(key); it != cache.sprites.end()) return it->second;
  // A miss sticks until Clear, even if the file appears later.
  if (cache.missing.count(key)) return nullptr;
  std::error_code ec;
  std::shared_ptr<engine::Sprite> sprite;
  // With the error code overload, a file system error counts as a missing file instead of
  // throwing.
  if (std::filesystem::exists(path, ec)) sprite = engine::Sprite::Load(path.string(), border);
  if (!sprite) {
    cache.missing.insert(key);
    if (!quiet) base::Log::Warning("[MainMenu] missing menu art {0}", path.string());
    return nullptr;
  }
  // Panels stretch flat centres: sampling them without filtering looks the same and costs less.
  if (!border.IsZero() && sprite->GetTexture()) sprite->GetTexture()->SetFilter(engine::FilterMode::Point);
  cache.sprites[key] = sprite;
  return sprite;
}

}  // namespace

std::shared_ptr<engine::Sprite> Get(const std::string& name) {
  return LoadOnce("menu/" + name, platform::AssetsRoot() / "menu" / name, BorderOf(name), false);
}

std::shared_ptr<engine::Sprite> Icon(const std::string& name) {
  const std::string file = name + ".png";
  if (auto icon = LoadOnce("ui/" + file, platform::AssetsRoot() / "ui" / file, {}, true)) return icon;
  // "icon_back" becomes "back", which leads to fallback_back.png; a name without the prefix stays
  // whole.
  std::string shortName = name.rfind("icon_", 0) == 0 ? name.substr(5) : name;
  Cache& cache = TheCache();
  if (!cache.missing.count("fallback-noted/" + name)) {
    cache.missing.insert("fallback-noted/" + name);
    base::Log::Info("[MainMenu] no {0} in assets/ui yet, drawing the menu's own", file);
  }
  return Get("fallback_" + shortName + ".png");
}

// Sprites still held by an image live on through their shared pointers.
void Clear() {
  TheCache().sprites.clear();
  TheCache().missing.clear();
}

}  // namespace game::MenuArt
