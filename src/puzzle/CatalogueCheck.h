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
//   "difficulty": {"tolerance": 10, "teachingLevels": 3, "teachingMaxSide": 10, "teachingMaxRuns": 2,
//                  "reasoningLevels": 3, "chainMinSteps": 3, "chainMaxSteps": 5}
// A pack may carry its own "difficultyTolerance".
struct DifficultyRules {
  int tolerance = 10;        // how far a level may fall below the hardest level before it in its pack
  int teachingLevels = 3;    // the first levels of the first pack teach:
  int teachingMaxSide = 10;  //   boards no larger than this,
  int teachingMaxRuns = 2;   //   at most this many runs in a clue, and solvable line by line
  std::map<std::string, int> packTolerance;
  bool finalIsHardest = true;  // an ordinary pack ends with its hardest level (ties allowed)
  // An ordinary pack holds at least this many levels that need reasoning beyond single lines (a probe),
  // so its difficulty is a ramp of logic and not only of size. 0 leaves it unchecked.
  int reasoningLevels = 0;
  // An evolution chain tells a short story in this many steps. 0 leaves a bound unchecked.
  int chainMinSteps = 0;
  int chainMaxSteps = 0;
};
DifficultyRules ReadDifficultyRules(const nlohmann::json& catalogue);

// One entry per level that needs search (a player would have to guess), that is easier than the
// hardest level before it in its pack (or evolution chain) by more than the tolerance, that is one of
// the teaching levels and does not teach, or that ends an ordinary pack and is not its hardest level;
// one entry, on its final level, per ordinary pack with too few levels that need probes; and one, on
// its first level, per evolution chain with too few or too many steps.
std::vector<LevelFailure> CheckDifficulty(const GameLevelConfigs& configs, const DifficultyRules& rules);

// How a text sets in the game's font, in layout units.
class TextMeasure {
 public:
  virtual ~TextMeasure() = default;
  // The width of the text on one line.
  virtual float Width(const std::string& text, float fontSize, bool bold) = 0;
  // The height of the text wrapped at width.
  virtual float Height(const std::string& text, float fontSize, bool bold, float width, float lineSpacing) = 0;
};

// A stand-in when the font can not be read: an average advance per character (DejaVu Sans on
// English text) and greedy wrapping at spaces.
class EstimatedTextMeasure : public TextMeasure {
 public:
  float Width(const std::string& text, float fontSize, bool bold) override;
  float Height(const std::string& text, float fontSize, bool bold, float width, float lineSpacing) override;
};

// A box of the result view a text must fit at full size (the view's layout, src/board/ResultUI.cpp).
struct TextRoom {
  float width = 0;
  float height = 0;  // 0: one line
  float fontSize = 0;
  bool bold = false;
  float lineSpacing = 1;
};

// What every level keeps to be a real puzzle and to show well in the result view.
struct ContentRules {
  // Share of filled cells: a fuller or emptier board is barely a puzzle (clues of full or empty lines).
  double minFillShare = 0.20;
  double maxFillShare = 0.85;
  // The result view draws the picture on white paper. A cell whose every channel is at least
  // paleChannel (within 40 of white) all but vanishes there; when more than maxPaleOutline of the
  // outline (filled cells next to an empty cell or the board's edge) is such a cell, the subject has
  // no visible edge.
  int paleChannel = 215;
  double maxPaleOutline = 0.5;
  // The name in the ribbon (800 wide, 70 inset each side), the fact title under it, and the fact
  // (four lines; longer ones shrink).
  TextRoom name{660, 0, 64, true};
  TextRoom factTitle{920, 0, 50, true};
  TextRoom factDesc{920, 190, 40, false, 1.05f};
};

// One entry per level that breaks a content rule: filled share outside the bounds, an outline that
// vanishes on the result paper, a name, fact title or fact that does not fit its box at full size, a
// fact title used before, and in the invention collection a name that is not "year/Name" or a year
// earlier than the one before it; in an evolution chain an id without "evo-" (on its first level) and
// a board smaller than the step before it.
std::vector<LevelFailure> CheckContent(const GameLevelConfigs& configs, const ContentRules& rules,
                                       TextMeasure& measure);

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
