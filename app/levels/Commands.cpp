// The content commands: list, export-json, clues and solve.
#include <cstdio>
#include <iostream>
#include <limits>

#include "ClueInput.h"
#include "Tool.h"
#include "base/Log.h"
#include "puzzle/CatalogueCheck.h"
#include "puzzle/LevelGrade.h"
#include "puzzle/LevelRuntimeData.h"
#include "puzzle/NonogramSolver.h"

namespace levels {
namespace {

int ExportJson(const Args& args) {
  if (!args.rest.empty()) return Usage();
  // The false skips the validator job, so this prints the catalogue as loaded.
  Session session(args.assets, false);
  if (!session.loaded) return 1;
  std::cout << game::CatalogueCheck::ToJson(session.configs).dump(2) << "\n";
  return 0;
}

// One line per level: id, pack, size, name and difficulty, tab-separated, in catalogue order.
int List(const Args& args) {
  if (!args.rest.empty()) return Usage();
  Session session(args.assets, false);
  if (!session.loaded) return 1;
  game::CatalogueCheck::ForEachLevel(session.configs, [](const game::LevelConfigPtr& level, const std::string& pack) {
    // A level without a picture still gets its line, with "-" for size and difficulty; the grade
    // is computed only when there is a picture to take clues from.
    const std::string size =
        level->spr ? std::to_string(level->spr->width) + "x" + std::to_string(level->spr->height) : "-";
    const std::string difficulty =
        level->spr ? std::to_string(game::GradeLevel(game::LevelRuntimeData(level)).Difficulty()) : "-";
    std::printf("%s\t%s\t%s\t%s\t%s\n", level->id.c_str(), pack.c_str(), size.c_str(), level->name.value_or("").c_str(),
                difficulty.c_str());
  });
  return 0;
}

int Clues(const Args& args) {
  if (args.rest.size() != 1) return Usage();
  Session session(args.assets, false);
  if (!session.loaded) return 1;
  auto level = FindLevelWithPicture(session, args.rest[0]);
  // FindLevelWithPicture has already told the reason on stderr, so the exit status is enough.
  if (!level) return 1;
  std::cout << game::CatalogueCheck::CluesText(game::LevelRuntimeData(level));
  return 0;
}

void PrintSolution(const std::vector<std::string>& rows) {
  for (const auto& row : rows) std::printf("%s\n", row.c_str());
}

// `solve --clues FILE`: the outcome word first (unique, multiple, contradiction or undecided), then
// the solution(s) and the figures a difficulty grade is made from. Exit 0 when decided, 3 when not.
int SolveClues(const std::string& file, const game::SolverOptions& options, bool all) {
  std::string error;
  const auto clues = ReadCluesFile(file, error);
  if (!clues) {
    std::fprintf(stderr, "%s\n", error.c_str());
    return 1;
  }
  const auto result = game::SolveNonogram(*clues, options);
  // GaveUp keeps this starting word; the other three outcomes replace it.
  const char* word = "undecided";
  switch (result.outcome) {
    case game::SolveOutcome::Unique: word = "unique"; break;
    case game::SolveOutcome::Multiple: word = "multiple"; break;
    case game::SolveOutcome::NoSolution: word = "contradiction"; break;
    case game::SolveOutcome::GaveUp: break;
  }
  std::printf("%s\n", word);
  // A blank line separates two solutions, so a script can split the output there.
  for (std::size_t i = 0; i < result.solutions.size(); ++i) {
    if (i > 0) std::printf("\n");
    PrintSolution(result.solutions[i]);
  }
  // When the solver gave up, the count covers just what was found so far, hence "(at least)".
  if (all) {
    std::printf("solutions: %lld%s\n", static_cast<long long>(result.solutionCount),
                result.outcome == game::SolveOutcome::GaveUp ? " (at least)" : "");
  }
  const auto& s = result.stats;
  std::printf("line passes %d, line solves %lld (+%lld cached), probes %lld, search %s, nodes %lld, depth %d, %.3f s\n",
              s.linePasses, static_cast<long long>(s.lineSolves), static_cast<long long>(s.lineCacheHits),
              static_cast<long long>(s.probes), s.searchNeeded ? "yes" : "no", static_cast<long long>(s.nodes),
              s.maxDepth, s.seconds);
  // A contradiction or several solutions still count as decided and exit with 0; 1 is kept for a
  // file that can not be read and 3 for a search that gave up.
  return result.outcome == game::SolveOutcome::GaveUp ? 3 : 0;
}

// Collects options and level ids in any order, then takes one of two routes: a clue file is solved
// without loading the catalogue, while a level id needs a Session first.
int Solve(const Args& args) {
  std::string file;
  game::SolverOptions options;
  // Starts with the largest node limit the type holds, so --max-nodes can only lower it.
  options.maxNodes = std::numeric_limits<std::int64_t>::max();
  bool all = false;
  std::vector<std::string> ids;
  for (std::size_t i = 0; i < args.rest.size(); ++i) {
    const std::string& arg = args.rest[i];
    // An option that needs a value but stands last matches none of the value branches and ends in
    // Usage(), as in `solve --clues`.
    const bool hasValue = i + 1 < args.rest.size();
    try {
      if (arg == "--clues" && hasValue) {
        file = args.rest[++i];
      } else if (arg == "--max-nodes" && hasValue) {
        // std::stoll and std::stod throw when no number can be read, which the catch below turns
        // into exit status 2. The reference arg was bound before ++i, so the message names the
        // option and not its value.
        options.maxNodes = std::stoll(args.rest[++i]);
      } else if (arg == "--time-limit" && hasValue) {
        options.timeLimitSeconds = std::stod(args.rest[++i]);
      } else if (arg == "--all") {
        all = true;
      } else if (!arg.starts_with("--")) {
        ids.push_back(arg);
      } else {
        return Usage();
      }
    } catch (const std::exception&) {
      std::fprintf(stderr, "not a number after %s\n", arg.c_str());
      return 2;
    }
  }
  // With --all the solver may go on counting up to the int limit but is asked to keep two
  // solutions, enough to show how they differ without storing a large number of grids.
  if (all) {
    options.maxSolutions = std::numeric_limits<int>::max();
    options.keepSolutions = 2;
  }
  // A clue file and a level id exclude each other, so `solve --clues FILE ID` shows the usage.
  if (!file.empty()) return ids.empty() ? SolveClues(file, options, all) : Usage();
  if (ids.size() != 1) return Usage();
  Session session(args.assets, false);
  if (!session.loaded) return 1;
  auto level = FindLevelWithPicture(session, ids[0]);
  if (!level) return 1;
  std::cout << game::CatalogueCheck::SolveText(game::LevelRuntimeData(level), options);
  return 0;
}

// These objects register their commands while they are constructed, before main searches the
// table. The first string is what main compares with the command word, and the function gets the
// words after it in args.rest.
const CommandRegistration kList{{"list", "list", "every level: id, pack, size, name and difficulty", List}};
const CommandRegistration kExport{{"export-json", "export-json", "the loaded catalogue as JSON", ExportJson}};
const CommandRegistration kClues{{"clues", "clues ID", "the level's size, row clues and column clues", Clues}};
const CommandRegistration kSolve{
    {"solve", "solve ID | --clues FILE [--max-nodes N] [--time-limit S] [--all]",
     "the solution found from the clues alone (a level's, or a .non/.nin/clue export file's), and whether it is unique",
     Solve}};

}  // namespace
}  // namespace levels
