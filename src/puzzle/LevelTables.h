#pragma once
// Filling the catalogue's packs from their level tables, and the authoring check of those tables.
// ParseLevelDataJob and LevelDataValidatorJob run these steps inside the boot's job tree.
#include <string>
#include <vector>

#include "puzzle/GameLevelConfigs.h"

namespace game {

namespace LevelTables {

// Replaces the pack's levels with one level per table row; pictures come from the registry by name.
void LoadPack(LevelPack& pack, AssetRefs& refs);
// Replaces the pack's chains: levels are named "<evoId>-<position in chain>", a chain takes the
// name of its last row, chains keep the order of their first row.
void LoadEvoPack(LevelEvoPack& pack, AssetRefs& refs);
// Every table in one step, then the catalogue's cache.
void LoadAll(GameLevelConfigs& configs);

struct ValidationReport {
  std::string missingSprites;  // "Missing sprite in Refs: <name>\n" per row
  std::string missingFacts;    // "<id> - Missing fact title\n", "<id> - Missing fact description\n"
  int levels = 0;              // rows read over all ordinary and evolution tables
};

// Reads the ordinary and evolution tables again and lists missing pictures and facts.
ValidationReport Validate(GameLevelConfigs& configs);
// Logs the report as the validator's warnings.
void LogReport(const ValidationReport& report);

}  // namespace LevelTables

}  // namespace game
