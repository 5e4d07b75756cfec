/*
 * Checks the level catalogue and prints it for people and tools. CheckLevels tests ids, facts and
 * unique solvability, CheckDifficulty the grading order, and CheckContent the look, the text sizes
 * and the history; each returns a list of level ids with reasons, empty when nothing is wrong.
 * CheckLevels and CheckContent walk the catalogue through ForEachLevel, while CheckDifficulty goes
 * list by list because its rules depend on the order within a list. ToJson, CluesText and
 * SolveText turn the same data into output and judge nothing.
 */
#include "puzzle/CatalogueCheck.h"

#include <algorithm>
#include <cstdio>
#include <set>
#include <sstream>

#include "puzzle/LevelEvoConfig.h"
#include "puzzle/LevelGrade.h"
#include "puzzle/LevelRuntimeData.h"

namespace game::CatalogueCheck {
namespace {

using nlohmann::json;

// Both arms are wrapped in json to give the conditional one type. A missing text becomes null and
// so stays distinct from an empty one.
json OptionalText(const std::optional<std::string>& text) { return text ? json(*text) : json(nullptr); }

// Keeps the run lengths alone. A line without runs becomes an empty array here, where JoinRuns
// writes "0".
json Runs(const std::vector<std::vector<HintData>>& lines) {
  json out = json::array();
  for (const auto& line : lines) {
    json runs = json::array();
    for (const auto& hint : line) runs.push_back(hint.length);
    out.push_back(std::move(runs));
  }
  return out;
}

json PackToJson(const LevelPack& pack) {
  json levels = json::array();
  for (const auto& level : pack.levelConfigs) levels.push_back(LevelToJson(*level));
  // nlohmann reads a brace list as an object when each element is a pair that begins with a
  // string, so these pairs become keys and values.
  return {{"id", pack.id}, {"name", pack.name}, {"levels", std::move(levels)}};
}

// Draws the picture in the row form the solver's solutions have, so that CompareSolutions can set
// the two side by side. The row index comes first: rows[y][x].
std::vector<std::string> PictureRows(const LevelRuntimeData& level) {
  std::vector<std::string> rows(level.size.y, std::string(level.size.x, '.'));
  for (int y = 0; y < level.size.y; ++y) {
    for (int x = 0; x < level.size.x; ++x) {
      if (level.IsColor(x, y)) rows[y][x] = '#';
    }
  }
  return rows;
}

// Runs of 3 and 1 give "3 1"; a line with nothing to fill gives "0", the usual nonogram clue for
// it.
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

// The order is part of the result: regular packs, the inactive pack, then the evolution chains.
// CheckLevels and CheckContent blame the later of two levels that share an id or a title, so
// another order would move the blame. Levels of a chain are visited with the id of their pack, not
// of the chain.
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

// Solves the level from its clues alone and compares the outcome with the picture. An empty string
// means that the level passed; otherwise the text is the reason for the failure.
std::string CheckUniqueness(const LevelRuntimeData& level, const SolverOptions& options) {
  if (level.size.x <= 0 || level.size.y <= 0) return "no picture";
  // A blank picture is a valid answer to its own blank clues, so the solver would not reject it.
  if (level.totalFill == 0) return "the picture has no coloured cell";
  const auto result = SolveNonogram(NonogramClues::FromRuntimeData(level), options);
  switch (result.outcome) {
    case SolveOutcome::Unique: {
      // One solution is not enough: it must also be the picture the clues were taken from.
      const auto diff = CompareSolutions(result.solutions.front(), PictureRows(level));
      if (diff.cells == 0) return {};
      return "the solver's solution is not the picture, first difference at " + At(diff.firstX, diff.firstY);
    }
    case SolveOutcome::Multiple: {
      const auto diff = CompareSolutions(result.solutions[0], result.solutions[1]);
      return "ambiguous: a second solution differs in " + std::to_string(diff.cells) + " cells, first at " +
             At(diff.firstX, diff.firstY);
    }
    case SolveOutcome::NoSolution: return "the clues have no solution";
    case SolveOutcome::GaveUp:
      return "undecided: the solver gave up after " + std::to_string(result.nodes) + " search nodes";
  }
  return {};
}

// Gathers the reasons for a level first and joins them with "; ", so a level with several problems
// gives one entry.
std::vector<LevelFailure> CheckLevels(const GameLevelConfigs& configs, const SolverOptions& options) {
  std::vector<LevelFailure> failures;
  std::set<std::string> seen;
  // Counts from 1 over the whole walk and does not restart with a pack.
  int index = 0;
  ForEachLevel(configs, [&](const LevelConfigPtr& level, const std::string& packId) {
    ++index;
    std::vector<std::string> reasons;
    std::string id = level->id;
    if (id.empty()) {
      id = "(level " + std::to_string(index) + " of pack " + packId + ")";
      // A level without an id stays out of seen, so several of them are not reported as duplicates
      // of each other.
      reasons.push_back("no id");
    } else if (!seen.insert(id).second) {
      // Only the second and later users of an id get here; the first one put it into seen.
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
  if (!configs.GetLevelConfig(GameLevelConfigs::kDefaultLevelId)) {
    failures.push_back({GameLevelConfigs::kDefaultLevelId, "missing: the game opens this level by default"});
  }
  return failures;
}

// Starts from the defaults of DifficultyRules and overrides what the catalogue gives in the right
// type, so a missing or malformed entry leaves its default in place.
DifficultyRules ReadDifficultyRules(const json& catalogue) {
  DifficultyRules rules;
  if (!catalogue.is_object()) return rules;
  // Accepts integers only: 3 is taken, while 3.5 or "3" gives the fallback.
  auto number = [](const json& object, const char* key, int fallback) {
    const auto it = object.find(key);
    return it != object.end() && it->is_number_integer() ? it->get<int>() : fallback;
  };
  if (const auto it = catalogue.find("difficulty"); it != catalogue.end() && it->is_object()) {
    rules.tolerance = number(*it, "tolerance", rules.tolerance);
    rules.teachingLevels = number(*it, "teachingLevels", rules.teachingLevels);
    rules.teachingMaxSide = number(*it, "teachingMaxSide", rules.teachingMaxSide);
    rules.teachingMaxRuns = number(*it, "teachingMaxRuns", rules.teachingMaxRuns);
    rules.reasoningLevels = number(*it, "reasoningLevels", rules.reasoningLevels);
    rules.chainMinSteps = number(*it, "chainMinSteps", rules.chainMinSteps);
    rules.chainMaxSteps = number(*it, "chainMaxSteps", rules.chainMaxSteps);
  }
  // A pack's own tolerance is looked up in these two lists only. If two packs share an id, the
  // later value replaces the earlier one.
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

// Grades each list of levels as a run of its own through checkRun. The hardest grade and the count
// of reasoning levels are local to one run, so every pack and chain may start easy again.
std::vector<LevelFailure> CheckDifficulty(const GameLevelConfigs& configs, const DifficultyRules& rules) {
  std::vector<LevelFailure> failures;
  // Levels in the order a player meets them: each list must rise.
  auto checkRun = [&](const std::vector<LevelConfigPtr>& levels, const std::string& packId, bool teaches,
                      bool endsPack) {
    const auto t = rules.packTolerance.find(packId);
    const int tolerance = t != rules.packTolerance.end() ? t->second : rules.tolerance;
    // Below zero until a level has been graded, which exempts the first one from the order checks.
    int hardest = -1;
    std::string hardestId;
    int reasoning = 0;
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
      // Counted before the pack-end check below, so a final level counts itself. A level that
      // needs search does not count, even if probes got it part of the way.
      if (!grade.needsSearch && grade.probes > 0) ++reasoning;
      // Compares with the hardest level so far, not with the one before, so small drops cannot add
      // up. With tolerance 5, the grades 40, 36, 32 pass at 36 but fail at 32, which is below 35.
      if (hardest >= 0 && difficulty < hardest - tolerance) {
        reasons.push_back("out of difficulty order: " + std::to_string(difficulty) + " after " + hardestId + " at " +
                          std::to_string(hardest) + " (tolerance " + std::to_string(tolerance) + ")");
      }
      // Tolerance does not apply to the final level, though a tie passes. After a hardest of 40
      // with tolerance 5, a final 38 passes the order check above and is still reported here.
      if (endsPack && rules.finalIsHardest && i + 1 == levels.size() && hardest >= 0 && difficulty < hardest) {
        reasons.push_back("the pack's final level is not its hardest: " + std::to_string(difficulty) + ", " +
                          hardestId + " grades " + std::to_string(hardest));
      }
      // The position in the list decides, so a level skipped for its missing picture still uses up
      // a teaching place.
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
      // The count is complete only at the last level, so a shortage in the whole pack is reported
      // under that level's id.
      if (endsPack && i + 1 == levels.size() && reasoning < rules.reasoningLevels) {
        reasons.push_back("the pack has " + std::to_string(reasoning) +
                          " levels that need reasoning beyond single lines (probes), at least " +
                          std::to_string(rules.reasoningLevels) + " wanted");
      }
      // A level that needs search is reported already; it must not make every later level look easy.
      if (!grade.needsSearch && difficulty > hardest) {
        // Only a strictly harder level takes over, so after a tie the messages keep naming the
        // earlier one.
        hardest = difficulty;
        hardestId = level->id;
      }
      if (reasons.empty()) continue;
      std::string reason;
      for (const auto& r : reasons) reason += (reason.empty() ? "" : "; ") + r;
      failures.push_back({level->id, reason});
    }
  };
  // Only the first pack teaches, and only regular packs have the rules for a pack's end. The
  // inactive pack and the chains are checked for search and order alone.
  for (std::size_t p = 0; p < configs.levelPacks.size(); ++p) {
    checkRun(configs.levelPacks[p].levelConfigs, configs.levelPacks[p].id, p == 0, true);
  }
  checkRun(configs.inactivePack.levelConfigs, configs.inactivePack.id, false, false);
  for (const auto& pack : configs.levelEvoPacks) {
    for (const auto& chain : pack.levelConfigs) {
      checkRun(chain.levelConfigs, pack.id, false, false);
      const int steps = static_cast<int>(chain.levelConfigs.size());
      // The failure is filed under the id of the first step, so a chain without one has nowhere to
      // report to.
      if (steps == 0 || !chain.levelConfigs.front()) continue;
      // A bound of zero or less is switched off: with 0 and 5, a chain of one step passes and one
      // of seven is reported.
      if ((rules.chainMinSteps > 0 && steps < rules.chainMinSteps) ||
          (rules.chainMaxSteps > 0 && steps > rules.chainMaxSteps)) {
        failures.push_back({chain.levelConfigs.front()->id, "the chain " + chain.id + " has " + std::to_string(steps) +
                                                                " steps, " + std::to_string(rules.chainMinSteps) +
                                                                " to " + std::to_string(rules.chainMaxSteps) +
                                                                " wanted"});
      }
    }
  }
  return failures;
}

namespace {

// DejaVu Sans advances on English text, in ems: lower case dominates, capitals and spaces balance.
constexpr float kAverageAdvance = 0.56f;
constexpr float kAverageAdvanceBold = 0.64f;
constexpr float kLineSkip = 1.17f;

std::size_t Utf8Length(const std::string& text) {
  std::size_t n = 0;
  // UTF-8 continuation bytes have the form 10xxxxxx and are not counted, so each character counts
  // once: "é" is C3 A9 and adds 1, for the C3.
  for (unsigned char c : text) n += (c & 0xC0) != 0x80;
  return n;
}

// The part of a name the result view shows: an invention's "1876/Telephone" shows "Telephone".
std::string ShownName(const std::string& name) {
  const auto slash = name.find('/');
  if (slash == std::string::npos) return name;
  // A second slash ends the shown part: "a/b/c" shows "b".
  const auto next = name.find('/', slash + 1);
  return name.substr(slash + 1, next == std::string::npos ? std::string::npos : next - slash - 1);
}

// The year of an invention name "YEAR/Name", or -1.
int InventionYear(const std::string& name) {
  const auto slash = name.find('/');
  // The year needs one to four digits and a name after the slash: "476/X" passes this line, "/X",
  // "18760/X" and "1876/" do not. Four digits also keep the sum below far from overflowing.
  if (slash == 0 || slash == std::string::npos || slash > 4 || slash + 1 >= name.size()) return -1;
  int year = 0;
  for (std::size_t i = 0; i < slash; ++i) {
    // A minus sign is refused like any other non-digit, so a parsed year cannot be negative and -1
    // stays free to mean failure.
    if (name[i] < '0' || name[i] > '9') return -1;
    year = year * 10 + (name[i] - '0');
  }
  // A further slash makes the name invalid, although ShownName would still find a part to show.
  return name.find('/', slash + 1) == std::string::npos ? year : -1;
}

std::string Percent(double share) {
  char text[16];
  // Four significant digits, with trailing zeros dropped: 0.25 gives "25 %", a third gives "33.33
  // %".
  std::snprintf(text, sizeof text, "%.4g %%", share * 100);
  return text;
}

// Filled cells that touch an empty cell or the board's edge, and how many of them are near-white.
std::pair<int, int> PaleOutline(const LevelRuntimeData& level, int paleChannel) {
  // The rule is given on the 0 to 255 scale, the cell colours as fractions of one: 240 becomes
  // about 0.94.
  const float pale = static_cast<float>(paleChannel) / 255.0f;
  int outline = 0, paleCells = 0;
  for (int y = 0; y < level.size.y; ++y) {
    for (int x = 0; x < level.size.x; ++x) {
      if (!level.IsColor(x, y)) continue;
      const auto open = [&](int nx, int ny) {
        // The bounds come first so that IsColor is not asked about a cell outside the board.
        return nx < 0 || ny < 0 || nx >= level.size.x || ny >= level.size.y || !level.IsColor(nx, ny);
      };
      // Only the four direct neighbours count, not the diagonals. A completely filled 3x3 board
      // has 8 outline cells; its centre is skipped here.
      if (!open(x - 1, y) && !open(x + 1, y) && !open(x, y - 1) && !open(x, y + 1)) continue;
      ++outline;
      const auto& c = level.GetColor(x, y);
      // All three channels must reach the limit, so a pure yellow, with no blue, is not
      // near-white.
      if (c.r >= pale && c.g >= pale && c.b >= pale) ++paleCells;
    }
  }
  return {outline, paleCells};
}

}  // namespace

// Estimates without a font: characters times size times an average advance. "Telephone" at size 50
// is 9 * 50 * 0.56 = 252 wide, or 288 in bold.
float EstimatedTextMeasure::Width(const std::string& text, float fontSize, bool bold) {
  return static_cast<float>(Utf8Length(text)) * fontSize * (bold ? kAverageAdvanceBold : kAverageAdvance);
}

// Wraps greedily and multiplies the lines by the line height. Three words of four letters at size
// 10 are 22.4 each and a space is 5.6, so in a width of 60 two words fit (50.4) and the third
// opens line two: 2 * 10 * 1.17 = 23.4 at line spacing 1. Line breaks in the text count as spaces,
// and an empty text has height 0.
float EstimatedTextMeasure::Height(const std::string& text, float fontSize, bool bold, float width, float lineSpacing) {
  const float space = Width(" ", fontSize, bold);
  int lines = 0;
  float used = 0;
  std::istringstream words(text);
  for (std::string word; words >> word;) {
    const float w = Width(word, fontSize, bold);
    // The first word opens a line whatever its width. A word wider than the room gets a line to
    // itself and is not broken.
    if (lines == 0 || used + space + w > width) {
      ++lines;
      used = w;
    } else {
      used += space + w;
    }
  }
  return static_cast<float>(lines) * fontSize * kLineSkip * lineSpacing;
}

// Runs one walk over all levels for pictures, texts and invention years, then a second over the
// chains for their ids and board sizes. The second adds its own entries, so a level can appear in
// the result more than once.
std::vector<LevelFailure> CheckContent(const GameLevelConfigs& configs, const ContentRules& rules,
                                       TextMeasure& measure) {
  std::vector<LevelFailure> failures;
  std::map<std::string, std::string> titles;  // fact title -> the first level using it
  // Carried from one invention to the next during the walk; below any parsed year, so the first
  // one passes.
  int lastYear = -1;
  std::string lastInvention;
  ForEachLevel(configs, [&](const LevelConfigPtr& level, const std::string& packId) {
    if (!level) return;
    std::vector<std::string> reasons;
    if (level->spr) {
      const LevelRuntimeData data(level);
      const int cells = data.size.x * data.size.y;
      const double share = cells > 0 ? static_cast<double>(data.totalFill) / cells : 0;
      // Both limits are allowed values. A blank picture is left to CheckLevels, which has its own
      // reason for it.
      if (cells > 0 && data.totalFill > 0 && (share < rules.minFillShare || share > rules.maxFillShare)) {
        reasons.push_back("fills " + Percent(share) + " of its cells, outside " + Percent(rules.minFillShare) + " to " +
                          Percent(rules.maxFillShare));
      }
      const auto [outline, pale] = PaleOutline(data, rules.paleChannel);
      // The share must exceed the limit: at 0.5, 10 pale cells of 20 pass and 11 are reported.
      // Testing outline first avoids a division by zero.
      if (outline > 0 && static_cast<double>(pale) / outline > rules.maxPaleOutline) {
        reasons.push_back("vanishes on the result paper: " + std::to_string(pale) + " of its " +
                          std::to_string(outline) + " outline cells are near-white");
      }
    }
    const auto tooWide = [&](const std::string& what, const std::string& text, const TextRoom& room) {
      const float width = measure.Width(text, room.fontSize, room.bold);
      // Compares the exact widths; the message cuts them to whole units.
      if (width > room.width) {
        reasons.push_back(what + " \"" + text + "\" is " + std::to_string(static_cast<int>(width)) + " wide, room " +
                          std::to_string(static_cast<int>(room.width)));
      }
    };
    // Measures the shown part only, so the year of an invention takes up no room.
    if (level->name && !level->name->empty()) tooWide("the name", ShownName(*level->name), rules.name);
    if (level->factTitle && !level->factTitle->empty()) {
      tooWide("the fact title", *level->factTitle, rules.factTitle);
      // emplace leaves an existing entry alone, so a third user of a title is also told about the
      // first.
      const auto [it, fresh] = titles.emplace(*level->factTitle, level->id);
      if (!fresh)
        reasons.push_back("the fact title \"" + *level->factTitle + "\" is used by " + it->second + " already");
    }
    if (level->factDesc && !level->factDesc->empty()) {
      const auto& room = rules.factDesc;
      const float height = measure.Height(*level->factDesc, room.fontSize, room.bold, room.width, room.lineSpacing);
      if (height > room.height) {
        reasons.push_back("the fact needs " + std::to_string(static_cast<int>(height)) + " of " +
                          std::to_string(static_cast<int>(room.height)) + " units at full size and would shrink");
      }
    }
    if (packId == LevelPack::kInventionPackId) {
      // A missing name is treated as an empty one and fails to parse.
      const int year = InventionYear(level->name.value_or(""));
      if (year < 0) {
        reasons.push_back("an invention is named \"year/Name\", e.g. \"1876/Telephone\"");
      } else {
        // Two inventions of the same year may follow each other in either order.
        if (year < lastYear) {
          reasons.push_back("out of historical order: " + std::to_string(year) + " after " + lastInvention + " (" +
                            std::to_string(lastYear) + ")");
        }
        // Moves on even after a report, so one misplaced level is not held against the rest: 1900,
        // 1850, 1876 reports 1850 only. A name without a valid year leaves both values as they
        // were.
        lastYear = year;
        lastInvention = level->id;
      }
    }
    if (reasons.empty()) return;
    std::string reason;
    for (const auto& r : reasons) reason += (reason.empty() ? "" : "; ") + r;
    failures.push_back({level->id, reason});
  });
  for (const auto& pack : configs.levelEvoPacks) {
    for (const auto& chain : pack.levelConfigs) {
      if (chain.levelConfigs.empty() || !chain.levelConfigs.front()) continue;
      // rfind with position 0 can match only at the start, which makes it a test for the prefix.
      if (chain.id.rfind(LevelEvoConfig::kChainIdPrefix, 0) != 0) {
        failures.push_back({chain.levelConfigs.front()->id, "the chain id \"" + chain.id + "\" does not begin with \"" +
                                                                LevelEvoConfig::kChainIdPrefix + "\""});
      }
      // Each step grows or at least keeps its board; a smaller one reads as a step back.
      const LevelConfig* before = nullptr;
      for (const auto& level : chain.levelConfigs) {
        if (!level || !level->spr) continue;  // CheckLevels reports it
        if (before) {
          const LevelRuntimeData was(*before->spr);
          const LevelRuntimeData now(*level->spr);
          // Compares areas, not sides: 10x15 after 15x10 passes with 150 cells each, 10x10 after
          // 15x10 is reported.
          if (now.size.x * now.size.y < was.size.x * was.size.y) {
            failures.push_back({level->id, "a smaller board than the step before it: " + std::to_string(now.size.x) +
                                               "x" + std::to_string(now.size.y) + " after " + before->id + " at " +
                                               std::to_string(was.size.x) + "x" + std::to_string(was.size.y)});
          }
        }
        // Set only for steps with a picture, so a step without one is passed over and the next is
        // compared with the last that had one.
        before = level.get();
      }
    }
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
    // The keys stay in the output as null, so a reader finds the same fields for every level.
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

// Chains add one level of nesting: regular packs hold "levels", evolution packs hold "chains" that
// hold "levels".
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

// Writes the size as width x height, then one clue line per row and one per column, e.g. "3 1".
std::string CluesText(const LevelRuntimeData& level) {
  std::ostringstream out;
  out << level.size.x << "x" << level.size.y << "\n";
  out << "rows:\n";
  for (const auto& line : level.horizontalHintData) out << JoinRuns(line) << "\n";
  out << "columns:\n";
  for (const auto& line : level.verticalHintData) out << JoinRuns(line) << "\n";
  return out.str();
}

std::string SolveText(const LevelRuntimeData& level, const SolverOptions& options) {
  std::ostringstream out;
  const auto result = SolveNonogram(NonogramClues::FromRuntimeData(level), options);
  // Without a grid to draw, the name of the outcome is the whole answer.
  if (result.solutions.empty()) {
    out << SolveOutcomeName(result.outcome) << "\n";
    return out.str();
  }
  // The first solution is drawn before the verdict, whichever outcome follows.
  for (const auto& row : result.solutions.front()) out << row << "\n";
  switch (result.outcome) {
    case SolveOutcome::Unique: out << "unique" << (result.lineSolved ? " (line solving alone)" : "") << "\n"; break;
    case SolveOutcome::Multiple: {
      const auto diff = CompareSolutions(result.solutions[0], result.solutions[1]);
      out << "not unique: another solution differs in " << diff.cells << " cells, first at "
          << At(diff.firstX, diff.firstY) << "\n";
      // The second grid is printed in full so that the two can be compared by eye.
      for (const auto& row : result.solutions[1]) out << row << "\n";
      break;
    }
    // Covers the remaining outcomes when they still bring a solution along.
    default: out << SolveOutcomeName(result.outcome) << "\n";
  }
  return out.str();
}

}  // namespace game::CatalogueCheck
