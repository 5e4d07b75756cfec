/*
 * Checks a loaded catalogue of picture levels and writes it out. CheckLevels walks the levels
 * through ForEachLevel and hands each picture to CheckUniqueness, which solves the clues and
 * compares the answer with the picture. CheckDifficulty goes list by list instead, because it
 * judges a level against the ones before it, with limits that ReadDifficultyRules takes from the
 * raw JSON. The other functions turn the catalogue into JSON, or a single level's clues and
 * solution into text. No state is kept between calls.
 */
#include "puzzle/CatalogueCheck.h"

#include <algorithm>
#include <set>
#include <sstream>

#include "puzzle/LevelGrade.h"
#include "puzzle/LevelRuntimeData.h"

namespace game::CatalogueCheck {
namespace {

using nlohmann::json;

// A missing text becomes JSON null, which keeps it distinct from a text that is present but empty.
json OptionalText(const std::optional<std::string>& text) { return text ? json(*text) : json(nullptr); }

// Keeps only the run lengths. A line without runs becomes an empty array here, while JoinRuns
// writes "0" for it.
json Runs(const std::vector<std::vector<HintData>>& lines) {
  json out = json::array();
  for (const auto& line : lines) {
    json runs = json::array();
    for (const auto& hint : line) runs.push_back(hint.length);
    out.push_back(std::move(runs));
  }
  return out;
}

// Dereferences each level, so the pack must not hold null entries.
json PackToJson(const LevelPack& pack) {
  json levels = json::array();
  for (const auto& level : pack.levelConfigs) levels.push_back(LevelToJson(*level));
  return {{"id", pack.id}, {"name", pack.name}, {"levels", std::move(levels)}};
}

// Draws the picture as one string per row, indexed rows[y][x], with '#' for a coloured cell: the
// form CompareSolutions takes next to a solver solution.
std::vector<std::string> PictureRows(const LevelRuntimeData& level) {
  std::vector<std::string> rows(level.size.y, std::string(level.size.x, '.'));
  for (int y = 0; y < level.size.y; ++y) {
    for (int x = 0; x < level.size.x; ++x) {
      if (level.IsColor(x, y)) rows[y][x] = '#';
    }
  }
  return rows;
}

// Runs of 3 and 1 give "3 1"; the separator is added only once the text has something in it.
std::string JoinRuns(const std::vector<HintData>& line) {
  if (line.empty()) return "0";
  std::string text;
  for (const auto& hint : line) {
    if (!text.empty()) text += ' ';
    text += std::to_string(hint.length);
  }
  return text;
}

std::string At(int x, int y) { return "(" + std::to_string(x) + ", " + std::to_string(y) + ")"; }

}  // namespace

// The visiting order matters to CheckLevels: of two levels with the same id, the one visited later
// is reported. Levels of an evolution chain are passed with the id of their pack, not of the
// chain.
void ForEachLevel(const GameLevelConfigs& configs,
                  const std::function<void(const LevelConfigPtr&, const std::string&)>& visit) {
  for (const auto& pack : configs.levelPacks) {
    for (const auto& level : pack.levelConfigs) visit(level, pack.id);
  }
  for (const auto& level : configs.inactivePack.levelConfigs) visit(level, configs.inactivePack.id);
  for (const auto& pack : configs.levelEvoPacks) {
    for (const auto& chain : pack.levelConfigs) {
      for (const auto& level : chain.levelConfigs) visit(level, pack.id);
    }
  }
}

// An empty result means the level passes. Boards without cells or without a coloured cell are
// turned away before the solver runs, so they get a reason of their own.
std::string CheckUniqueness(const LevelRuntimeData& level, const SolverOptions& options) {
  if (level.size.x <= 0 || level.size.y <= 0) return "no picture";
  if (level.totalFill == 0) return "the picture has no coloured cell";
  const auto result = SolveNonogram(NonogramClues::FromRuntimeData(level), options);
  switch (result.outcome) {
    case SolveOutcome::Unique: {
      // One solution is not enough: it must also be the picture, or a player who follows the clues
      // would end up with a different drawing.
      const auto diff = CompareSolutions(result.solutions.front(), PictureRows(level));
      if (diff.cells == 0) return {};
      return "the solver's solution is not the picture, first difference at " + At(diff.firstX, diff.firstY);
    }
    case SolveOutcome::Multiple: {
      // Relies on the solver returning at least two solutions with this outcome.
      const auto diff = CompareSolutions(result.solutions[0], result.solutions[1]);
      return "ambiguous: a second solution differs in " + std::to_string(diff.cells) + " cells, first at " +
             At(diff.firstX, diff.firstY);
    }
    case SolveOutcome::NoSolution:
      return "the clues have no solution";
    // Giving up proves nothing either way, yet it counts as a failure; the node count shows how
    // far the search went.
    case SolveOutcome::GaveUp:
      return "undecided: the solver gave up after " + std::to_string(result.nodes) + " search nodes";
  }
  return {};
}

// Collects all reasons of a level before reporting, so a level yields one entry such as "no fact
// title; no picture" instead of one per fault.
std::vector<LevelFailure> CheckLevels(const GameLevelConfigs& configs, const SolverOptions& options) {
  std::vector<LevelFailure> failures;
  std::set<std::string> seen;
  int index = 0;
  ForEachLevel(configs, [&](const LevelConfigPtr& level, const std::string& packId) {
    ++index;
    std::vector<std::string> reasons;
    std::string id = level->id;
    // An empty id never enters seen, so several levels without an id are each reported as "no id"
    // and not as duplicates. They get a made-up label, since the report needs something to name
    // them by.
    if (id.empty()) {
      id = "(level " + std::to_string(index) + " of pack " + packId + ")";
      reasons.push_back("no id");
    } else if (!seen.insert(id).second) {
      reasons.push_back("id used more than once");
    }
    if (!level->factTitle || level->factTitle->empty()) reasons.push_back("no fact title");
    if (!level->factDesc || level->factDesc->empty()) reasons.push_back("no fact description");
    if (!level->spr) {
      reasons.push_back("no picture");
    } else if (auto why = CheckUniqueness(LevelRuntimeData(level), options); !why.empty()) {
      reasons.push_back(why);
    }
    if (reasons.empty()) return;
    std::string reason;
    for (const auto& r : reasons) reason += (reason.empty() ? "" : "; ") + r;
    failures.push_back({id, reason});
  });
  // This looks at the catalogue as a whole, so it runs after the walk and adds its entry last.
  if (!configs.GetLevelConfig(GameLevelConfigs::kDefaultLevelId)) {
    failures.push_back({GameLevelConfigs::kDefaultLevelId, "missing: the game opens this level by default"});
  }
  return failures;
}

// Starts from the defaults in DifficultyRules and replaces only what the catalogue states
// properly; a missing or wrongly typed value leaves its default in place without a report.
DifficultyRules ReadDifficultyRules(const json& catalogue) {
  DifficultyRules rules;
  if (!catalogue.is_object()) return rules;
  // Only JSON integers count: 10 is taken, while 10.5 and "10" give the fallback.
  auto number = [](const json& object, const char* key, int fallback) {
    const auto it = object.find(key);
    return it != object.end() && it->is_number_integer() ? it->get<int>() : fallback;
  };
  if (const auto it = catalogue.find("difficulty"); it != catalogue.end() && it->is_object()) {
    rules.tolerance = number(*it, "tolerance", rules.tolerance);
    rules.teachingLevels = number(*it, "teachingLevels", rules.teachingLevels);
    rules.teachingMaxSide = number(*it, "teachingMaxSide", rules.teachingMaxSide);
    rules.teachingMaxRuns = number(*it, "teachingMaxRuns", rules.teachingMaxRuns);
  }
  // Both lists fill one map keyed by pack id, so when two packs share an id the one read later
  // decides the tolerance.
  for (const char* list : {"levelPacks", "levelEvoPacks"}) {
    const auto packs = catalogue.find(list);
    if (packs == catalogue.end() || !packs->is_array()) continue;
    for (const auto& pack : *packs) {
      if (!pack.is_object() || !pack.contains("id") || !pack["id"].is_string()) continue;
      if (const auto t = pack.find("difficultyTolerance"); t != pack.end() && t->is_number_integer()) {
        rules.packTolerance[pack["id"].get<std::string>()] = t->get<int>();
      }
    }
  }
  return rules;
}

std::vector<LevelFailure> CheckDifficulty(const GameLevelConfigs& configs, const DifficultyRules& rules) {
  std::vector<LevelFailure> failures;
  // Levels in the order a player meets them: each list must rise.
  auto checkRun = [&](const std::vector<LevelConfigPtr>& levels, const std::string& packId, bool teaches) {
    // A pack's own tolerance replaces the general one; the two are not added together.
    const auto t = rules.packTolerance.find(packId);
    const int tolerance = t != rules.packTolerance.end() ? t->second : rules.tolerance;
    // -1 means that no level has been measured yet, so the first one can not be out of order.
    int hardest = -1;
    std::string hardestId;
    for (std::size_t i = 0; i < levels.size(); ++i) {
      const auto& level = levels[i];
      if (!level || !level->spr) continue;  // CheckLevels reports it
      const LevelGrade grade = GradeLevel(LevelRuntimeData(level));
      std::vector<std::string> reasons;
      if (grade.needsSearch) {
        reasons.push_back("needs search: " + std::to_string(grade.unknownCells) +
                          " cells stay open after line passes and probes");
      }
      const int difficulty = grade.Difficulty();
      // With the hardest at 40 and a tolerance of 10, a level of 30 still passes and one of 29 is
      // reported.
      if (hardest >= 0 && difficulty < hardest - tolerance) {
        reasons.push_back("out of difficulty order: " + std::to_string(difficulty) + " after " + hardestId + " at " +
                          std::to_string(hardest) + " (tolerance " + std::to_string(tolerance) + ")");
      }
      // i is the place in the list, so a level skipped for its missing picture still uses up one
      // of the teaching places.
      if (teaches && static_cast<int>(i) < rules.teachingLevels) {
        if (!grade.lineSolvable) reasons.push_back("a teaching level must be solvable line by line");
        if (std::max(grade.width, grade.height) > rules.teachingMaxSide) {
          reasons.push_back("a teaching level is at most " + std::to_string(rules.teachingMaxSide) + " cells a side");
        }
        if (grade.maxRuns > rules.teachingMaxRuns) {
          reasons.push_back("a teaching level has at most " + std::to_string(rules.teachingMaxRuns) +
                            " runs in a clue, this one " + std::to_string(grade.maxRuns));
        }
      }
      // A level that needs search is reported already; it must not make every later level look easy.
      if (!grade.needsSearch && difficulty > hardest) {
        // The mark only rises, so small drops add up: after 40 and 35, a level of 28 is reported
        // at tolerance 10, because it is measured against 40 and not 35.
        hardest = difficulty;
        hardestId = level->id;
      }
      if (reasons.empty()) continue;
      std::string reason;
      for (const auto& r : reasons) reason += (reason.empty() ? "" : "; ") + r;
      failures.push_back({level->id, reason});
    }
  };
  for (std::size_t p = 0; p < configs.levelPacks.size(); ++p) {
    // Only the first ordinary pack holds teaching levels.
    checkRun(configs.levelPacks[p].levelConfigs, configs.levelPacks[p].id, p == 0);
  }
  checkRun(configs.inactivePack.levelConfigs, configs.inactivePack.id, false);
  for (const auto& pack : configs.levelEvoPacks) {
    // Each chain is a run of its own: the hardest mark starts afresh, so a chain may open easier
    // than the previous one ended. The tolerance is still looked up by the pack's id.
    for (const auto& chain : pack.levelConfigs) checkRun(chain.levelConfigs, pack.id, false);
  }
  return failures;
}

json LevelToJson(const LevelConfig& level) {
  json out = {{"id", level.id},
              {"name", OptionalText(level.name)},
              {"factTitle", OptionalText(level.factTitle)},
              {"factDesc", OptionalText(level.factDesc)},
              {"picture", level.spr != nullptr}};
  if (!level.spr) {
    // The keys are written as null instead of being left out, so a level has the same set of keys
    // with or without a picture.
    for (const char* key : {"width", "height", "totalFill", "rows", "columns"}) out[key] = nullptr;
    return out;
  }
  const LevelRuntimeData data(*level.spr);
  out["width"] = data.size.x;
  out["height"] = data.size.y;
  out["totalFill"] = data.totalFill;
  out["rows"] = Runs(data.horizontalHintData);
  out["columns"] = Runs(data.verticalHintData);
  return out;
}

// Evolution packs keep their extra layer here: pack, then chains, then levels, where ordinary
// packs go straight to levels.
json ToJson(const GameLevelConfigs& configs) {
  json packs = json::array();
  for (const auto& pack : configs.levelPacks) packs.push_back(PackToJson(pack));
  json evoPacks = json::array();
  for (const auto& pack : configs.levelEvoPacks) {
    json chains = json::array();
    for (const auto& chain : pack.levelConfigs) {
      json levels = json::array();
      for (const auto& level : chain.levelConfigs) levels.push_back(LevelToJson(*level));
      chains.push_back({{"id", chain.id}, {"name", chain.name}, {"levels", std::move(levels)}});
    }
    evoPacks.push_back({{"id", pack.id}, {"name", pack.name}, {"chains", std::move(chains)}});
  }
  return {{"levelPacks", std::move(packs)},
          {"inactivePack", PackToJson(configs.inactivePack)},
          {"levelEvoPacks", std::move(evoPacks)}};
}

// The size line is width by height, so a board 10 wide and 5 high starts with "10x5", followed by
// 5 row lines and 10 column lines.
std::string CluesText(const LevelRuntimeData& level) {
  std::ostringstream out;
  out << level.size.x << "x" << level.size.y << "\n";
  out << "rows:\n";
  for (const auto& line : level.horizontalHintData) out << JoinRuns(line) << "\n";
  out << "columns:\n";
  for (const auto& line : level.verticalHintData) out << JoinRuns(line) << "\n";
  return out.str();
}

// Solves from the clues alone; the stored picture is not compared here, unlike in CheckUniqueness.
std::string SolveText(const LevelRuntimeData& level, const SolverOptions& options) {
  std::ostringstream out;
  const auto result = SolveNonogram(NonogramClues::FromRuntimeData(level), options);
  // With no grid to print, the outcome's name is the whole answer. Past this point front() is
  // valid.
  if (result.solutions.empty()) {
    out << SolveOutcomeName(result.outcome) << "\n";
    return out.str();
  }
  for (const auto& row : result.solutions.front()) out << row << "\n";
  switch (result.outcome) {
    case SolveOutcome::Unique:
      out << "unique" << (result.lineSolved ? " (line solving alone)" : "") << "\n";
      break;
    case SolveOutcome::Multiple: {
      const auto diff = CompareSolutions(result.solutions[0], result.solutions[1]);
      out << "not unique: another solution differs in " << diff.cells << " cells, first at "
          << At(diff.firstX, diff.firstY) << "\n";
      // The second grid follows the verdict, so both solutions can be compared by eye.
      for (const auto& row : result.solutions[1]) out << row << "\n";
      break;
    }
    // Covers an outcome that is neither unique nor multiple but still came with a grid: the grid
    // is printed, then the outcome's name.
    default:
      out << SolveOutcomeName(result.outcome) << "\n";
  }
  return out.str();
}

}  // namespace game::CatalogueCheck
