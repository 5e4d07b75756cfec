// The content the boot reads: the catalogue file and the ordinary and evolution level tables. The first
// byte picks which one the rest of the input is; pictures come from the test catalogue's folder.
#include <filesystem>

#include "data/ConfigFile.h"
#include "FuzzCommon.h"
#include "puzzle/CatalogueLoader.h"
#include "puzzle/LevelTables.h"

#ifndef TESSEL_SOURCE_DIR
#error "TESSEL_SOURCE_DIR names the source tree"
#endif

namespace {

const std::filesystem::path kAssets = std::filesystem::path(TESSEL_SOURCE_DIR) / "tests/puzzle/fixtures/good";

game::AssetRefs& Pictures() {
  static game::AssetRefs refs = [] {
    auto configs = game::CatalogueLoader::Load(kAssets);
    return configs ? configs->assetRefs : game::AssetRefs{};
  }();
  return refs;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzz::Quiet();
  Pictures();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const std::string text(fuzz::Text(data + 1, size - 1));
  switch (data[0] % 3) {
    case 0:
      if (auto root = game::ConfigFile::ParseObject<nlohmann::json>(text)) {
        if (auto configs = game::CatalogueLoader::FromJson(*root, kAssets)) {
          configs->assetRefs = Pictures();
          game::LevelTables::LoadAll(*configs);
        }
      }
      break;
    case 1: {
      game::LevelPack pack;
      pack.levelCSV = text;
      game::LevelTables::LoadPack(pack, Pictures());
      break;
    }
    default: {
      game::LevelEvoPack pack;
      pack.levelCSV = text;
      game::LevelTables::LoadEvoPack(pack, Pictures());
      break;
    }
  }
  return 0;
}
