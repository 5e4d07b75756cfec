#pragma once
// What the content tool reports about a loaded catalogue: levels that are missing something or whose
// clues do not have exactly one solution, the catalogue as JSON, and a level's clues and solution as
// text.
#include <functional>
#include <map>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "puzzle/GameLevelConfigs.h"
#include "puzzle/NonogramSolver.h"

namespace game {

class LevelRuntimeData;

struct LevelFailure {
  std::string levelId;
  std::string reason;
};

namespace CatalogueCheck {

// Every level once, in look-up order: ordinary packs, the inactive pack, evolution chains.
void ForEachLevel(const GameLevelConfigs& configs,
                  const std::function<void(const LevelConfigPtr& level, const std::string& packId)>& visit);

// One entry per failing level (and one for a catalogue without the default level): no id, an id used
// twice, no picture, no fact title or text, a picture without coloured cells, clues with no or more
// than one solution, or a solution that is not the picture.
std::vector<LevelFailure> CheckLevels(const GameLevelConfigs& configs, const SolverOptions& options = {});

// The designer's difficulty rules, from the catalogue's "difficulty" object:
//   "difficulty": {"tolerance": 10, "teachingLevels": 3, "teachingMaxSide": 10, "teachingMaxRuns": 2}
// A pack may carry its own "difficultyTolerance".
struct DifficultyRules {
  int tolerance = 10;       // how far a level may fall below the hardest level before it in its pack
  int teachingLevels = 3;   // the first levels of the first pack teach:
  int teachingMaxSide = 10;  //   boards no larger than this,
  int teachingMaxRuns = 2;   //   at most this many runs in a clue, and solvable line by line
  std::map<std::string, int> packTolerance;
};
DifficultyRules ReadDifficultyRules(const nlohmann::json& catalogue);

// One entry per level that needs search (a player would have to guess), that is easier than the
// hardest level before it in its pack (or evolution chain) by more than the tolerance, or that is one
// of the teaching levels and does not teach.
std::vector<LevelFailure> CheckDifficulty(const GameLevelConfigs& configs, const DifficultyRules& rules);

// The reason a single level fails the solver part of the check, or empty.
std::string CheckUniqueness(const LevelRuntimeData& level, const SolverOptions& options = {});

nlohmann::json ToJson(const GameLevelConfigs& configs);
nlohmann::json LevelToJson(const LevelConfig& level);

// "5x5" then the row and column clues, one line each ("0" for a line without runs).
std::string CluesText(const LevelRuntimeData& level);
// The solver's solution from the clues as rows of '#' and '.', and whether it is unique.
std::string SolveText(const LevelRuntimeData& level, const SolverOptions& options = {});

}  // namespace CatalogueCheck

}  // namespace game
