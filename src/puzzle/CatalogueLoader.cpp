/*
 * Turns the catalogue's JSON object into a GameLevelConfigs, resolving the paths in it against the
 * assets folder. Load reads and parses the file, then hands the object to FromJson, which creates
 * one Reader and fills the picture registry first, then the ordinary packs, the inactive pack and
 * the evolution packs. Trouble inside a pack or picture goes through Reader::Problem and reading
 * continues, so a returned catalogue can still hold empty tables or default colours; callers that
 * care must look at the problems list.
 */
#include "puzzle/CatalogueLoader.h"

#include <algorithm>

#include <nlohmann/json.hpp>

#include "base/Log.h"
#include "data/ColorConverter.h"
#include "data/ConfigFile.h"

namespace game {
namespace {

using nlohmann::json;
namespace fs = std::filesystem;

// Holds the assets folder and the caller's problem list for one FromJson call, so each helper
// resolves and reports in the same way.
class Reader {
 public:
  Reader(const fs::path& assetsDir, std::vector<std::string>* problems) : _dir(assetsDir), _problems(problems) {}

  void Problem(const std::string& text) {
    base::Log::Error("[Catalogue] {0}", text);
    // The list is optional; without one the log line is the sole trace.
    if (_problems) _problems->push_back(text);
  }

  // A missing key, a value of another type ("id": 7) and a non-object all give an empty string, so
  // malformed entries do not throw here.
  static std::string Text(const json& object, const char* key) {
    if (!object.is_object()) return {};
    auto it = object.find(key);
    return it != object.end() && it->is_string() ? it->get<std::string>() : std::string();
  }

  // An image of a pack; an empty path means the pack has none. Only its header is read here: the
  // pixels are decoded when a menu shows them.
  PackArt Image(const json& pack, const char* key, const std::string& packId) {
    const std::string path = Text(pack, key);
    if (path.empty()) return {};
    if (!platform::ReadPictureSize(_dir / path)) {
      Problem("pack " + packId + ": can not read " + key + " '" + path + "'");
      return {};
    }
    return PackArt(_dir / path);
  }

  // Both failures give an empty table and the pack itself stays in the list.
  std::string Table(const json& pack, const std::string& packId) {
    const std::string path = Text(pack, "levelCSV");
    if (path.empty()) {
      Problem("pack " + packId + ": no levelCSV");
      return {};
    }
    auto text = CatalogueLoader::ReadText(_dir / path);
    if (!text) {
      Problem("pack " + packId + ": can not read levelCSV '" + path + "'");
      return {};
    }
    return *text;
  }

  // The id is read first because the later steps name the pack by it in their messages. An entry
  // that is not an object still yields a pack, with empty texts, and is reported for its lack of a
  // levelCSV.
  LevelPack Pack(const json& object) {
    LevelPack pack;
    pack.id = Text(object, "id");
    pack.name = Text(object, "name");
    pack.spriteIcon = Image(object, "spriteIcon", pack.id);
    pack.spriteRotate = Image(object, "spriteRotate", pack.id);
    pack.titleFx = Image(object, "titleFx", pack.id);
    const std::string color = Text(object, "titleColor");
    if (!color.empty()) {
      if (auto parsed = CatalogueLoader::ParseColor(color)) {
        pack.titleColor = *parsed;
      } else {
        Problem("pack " + pack.id + ": bad titleColor '" + color + "'");
      }
    }
    pack.levelCSV = Table(object, pack.id);
    return pack;
  }

  LevelEvoPack EvoPack(const json& object) {
    LevelEvoPack pack;
    pack.id = Text(object, "id");
    pack.name = Text(object, "name");
    pack.spriteIcon = Image(object, "spriteIcon", pack.id);
    pack.spriteRotate = Image(object, "spriteRotate", pack.id);
    pack.title = Image(object, "title", pack.id);
    pack.levelCSV = Table(object, pack.id);
    return pack;
  }

  void Registry(const std::string& folder, AssetRefs& refs) {
    const fs::path dir = _dir / folder;
    std::error_code ec;
    // An empty name must be refused separately: joined to _dir it gives the assets folder itself,
    // which would pass the directory test.
    if (folder.empty() || !fs::is_directory(dir, ec)) {
      Problem("no pictures folder '" + folder + "'");
      return;
    }
    std::vector<fs::path> files;
    for (const auto& entry : fs::directory_iterator(dir, ec)) {
      if (!entry.is_regular_file(ec)) continue;
      std::string ext = entry.path().extension().string();
      // Lower-casing lets "CAT.PNG" through as well as "cat.png".
      std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char c) { return std::tolower(c); });
      if (ext == ".png") files.push_back(entry.path());
    }
    std::sort(files.begin(), files.end());  // directory order differs between machines
    for (const auto& file : files) {
      // Unlike pack images, registry pictures are loaded in full here; one that fails is reported
      // and skipped.
      auto picture = platform::LoadPicture(file);
      if (!picture) {
        Problem("can not read picture '" + file.filename().string() + "'");
        continue;
      }
      refs.sprites.push_back(std::make_shared<const platform::Picture>(std::move(*picture)));
    }
  }

 private:
  fs::path _dir;
  // Not owned and may be null; it has to outlive the reader.
  std::vector<std::string>* _problems;
};

}  // namespace

std::optional<std::string> CatalogueLoader::ReadText(const fs::path& path) { return ConfigFile::ReadText(path); }

std::optional<engine::Color> CatalogueLoader::ParseColor(const std::string& text) {
  // Pack titles take only the long forms; a short "#RGB" is more likely a typo than meant.
  if (text.size() != 7 && text.size() != 9) return std::nullopt;
  return ColorConverter::Parse(text);
}

std::optional<GameLevelConfigs> CatalogueLoader::Load(const fs::path& assetsDir, std::vector<std::string>* problems) {
  const fs::path file = assetsDir / kCatalogueFile;
  auto text = ConfigFile::ReadText(file);
  if (!text) {
    base::Log::Error("[Catalogue] Can not read {0}", file.string());
    if (problems) problems->push_back("can not read " + file.string());
    return std::nullopt;
  }
  auto catalogue = ConfigFile::ParseObject<json>(*text);
  if (!catalogue) {
    base::Log::Error("[Catalogue] {0} is not a JSON object", file.string());
    if (problems) problems->push_back(file.string() + " is not a JSON object");
    return std::nullopt;
  }
  return FromJson(*catalogue, assetsDir, problems);
}

std::optional<GameLevelConfigs> CatalogueLoader::FromJson(const json& catalogue, const fs::path& assetsDir,
                                                          std::vector<std::string>* problems) {
  if (!catalogue.is_object()) return std::nullopt;
  Reader reader(assetsDir, problems);
  GameLevelConfigs configs;
  reader.Registry(Reader::Text(catalogue, "pictures"), configs.assetRefs);
  if (auto it = catalogue.find("levelPacks"); it != catalogue.end() && it->is_array()) {
    for (const auto& pack : *it) configs.levelPacks.push_back(reader.Pack(pack));
  } else {
    reader.Problem("no levelPacks list");
  }
  // Unlike levelPacks, this pack and the evolution packs may be absent without a problem being
  // reported.
  if (auto it = catalogue.find("inactivePack"); it != catalogue.end() && it->is_object()) {
    configs.inactivePack = reader.Pack(*it);
  }
  if (auto it = catalogue.find("levelEvoPacks"); it != catalogue.end() && it->is_array()) {
    for (const auto& pack : *it) configs.levelEvoPacks.push_back(reader.EvoPack(pack));
  }
  return configs;
}

}  // namespace game
