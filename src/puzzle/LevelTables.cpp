/*
 * Turns the table text held by each pack into shared level records, and checks that text for gaps.
 * Loading resolves pictures through the registry, so its cache is built before the packs are read
 * and the catalogue's own cache after them. Validate parses the text again instead of looking at
 * loaded levels, so it does not depend on an earlier load.
 */
#include "puzzle/LevelTables.h"

#include <algorithm>
#include <memory>

#include "base/Log.h"
#include "puzzle/CsvUtil.h"
#include "puzzle/LevelConfigCSV.h"
#include "puzzle/LevelEvoConfigCSV.h"

namespace game::LevelTables {
namespace {

// Null means either that the row has no picture cell or that the registry returned none.
PicturePtr Picture(AssetRefs& refs, const std::optional<std::string>& name) { return name ? refs.Get(*name) : nullptr; }

bool Blank(const std::optional<std::string>& text) { return !text || text->empty(); }

}  // namespace

void LoadPack(LevelPack& pack, AssetRefs& refs) {
  // Built aside and moved in at the end, so loading a pack twice replaces its levels instead of
  // appending.
  std::vector<LevelConfigPtr> levels;
  for (const auto& row : CsvUtil::LoadObjectsWithContent<LevelConfigCSV>(pack.levelCSV, false)) {
    auto level = std::make_shared<LevelConfig>();
    level->id = row.id.value_or(std::string());
    level->name = row.name;
    level->factTitle = row.factTitle;
    level->factDesc = row.factDesc;
    level->spr = Picture(refs, row.sprName);
    levels.push_back(std::move(level));
  }
  pack.levelConfigs = std::move(levels);
}

void LoadEvoPack(LevelEvoPack& pack, AssetRefs& refs) {
  std::vector<LevelEvoConfig> chains;
  for (const auto& row : CsvUtil::LoadObjectsWithContent<LevelEvoConfigCSV>(pack.levelCSV, false)) {
    const std::string evoId = row.evoId.value_or(std::string());
    // Searching by id lets rows of one chain stand apart in the table. Rows without an evoId share
    // the chain with the empty id.
    auto chain = std::find_if(chains.begin(), chains.end(), [&](const LevelEvoConfig& c) { return c.id == evoId; });
    if (chain == chains.end()) {
      chains.push_back(LevelEvoConfig{evoId, {}, {}});
      // push_back may reallocate, which invalidates the old iterator.
      chain = chains.end() - 1;
    }
    auto level = std::make_shared<LevelConfig>();
    // Numbered before the level is added: the third row of chain "a" finds two levels and becomes
    // "a-3".
    level->id = evoId + "-" + std::to_string(chain->levelConfigs.size() + 1);
    level->name = row.name;
    level->factTitle = row.factTitle;
    level->factDesc = row.factDesc;
    level->spr = Picture(refs, row.sprName);
    chain->levelConfigs.push_back(std::move(level));
    // Overwritten on each row, so a last row without a name leaves the chain's name empty.
    chain->name = row.name.value_or(std::string());
  }
  pack.levelConfigs = std::move(chains);
}

void LoadAll(GameLevelConfigs& configs) {
  configs.assetRefs.BuildCache();
  for (auto& pack : configs.levelPacks) LoadPack(pack, configs.assetRefs);
  for (auto& pack : configs.levelEvoPacks) LoadEvoPack(pack, configs.assetRefs);
  LoadPack(configs.inactivePack, configs.assetRefs);
  configs.InitCaching();
}

ValidationReport Validate(GameLevelConfigs& configs) {
  ValidationReport report;
  configs.assetRefs.BuildCache();
  auto checkSprite = [&](const std::optional<std::string>& sprName) {
    // A row with no picture name is reported too, with nothing after the colon.
    if (!Picture(configs.assetRefs, sprName)) {
      report.missingSprites += "Missing sprite in Refs: " + sprName.value_or(std::string()) + "\n";
    }
  };
  for (const auto& pack : configs.levelPacks) {
    const auto rows = CsvUtil::LoadObjectsWithContent<LevelConfigCSV>(pack.levelCSV, false);
    for (const auto& row : rows) {
      checkSprite(row.sprName);
      const std::string id = row.id.value_or(std::string());
      if (Blank(row.factTitle)) report.missingFacts += id + " - Missing fact title\n";
      if (Blank(row.factDesc)) report.missingFacts += id + " - Missing fact description\n";
    }
    // The inactive pack is not read here; LevelDataValidatorJob passes it in as an ordinary pack
    // and adds the counts.
    report.levels += static_cast<int>(rows.size());
  }
  // Evolution rows are read with the ordinary row record: only the picture name matters here.
  for (const auto& pack : configs.levelEvoPacks) {
    const auto rows = CsvUtil::LoadObjectsWithContent<LevelConfigCSV>(pack.levelCSV, false);
    for (const auto& row : rows) checkSprite(row.sprName);
    report.levels += static_cast<int>(rows.size());
  }
  return report;
}

void LogReport(const ValidationReport& report) {
  if (!report.missingSprites.empty()) base::Log::Warning("[Validator] Missing Sprites:\n{0}", report.missingSprites);
  if (!report.missingFacts.empty()) base::Log::Warning("[Validator] Missing Facts:\n{0}", report.missingFacts);
  // Logged even when both lists are empty, so a run without findings still leaves its count.
  base::Log::Warning("Level validator completed - {0} levels", report.levels);
}

}  // namespace game::LevelTables
