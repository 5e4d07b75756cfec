// The content commands: check, list, export-json, clues and solve.
#include <cstdio>
#include <iostream>

#include "Tool.h"
#include "base/Log.h"
#include "puzzle/CatalogueCheck.h"
#include "puzzle/LevelGrade.h"
#include "puzzle/LevelRuntimeData.h"

namespace levels {
namespace {

int CheckReport(const Args& args) {
  Session session(args.assets, true);
  if (!session.loaded) return 1;
  // Catalogue problems were logged as "[Catalogue] ..." lines already.
  int failing = static_cast<int>(session.problems.size());
  int levels = 0;
  game::CatalogueCheck::ForEachLevel(session.configs, [&](const game::LevelConfigPtr&, const std::string&) { ++levels; });
  auto failures = game::CatalogueCheck::CheckLevels(session.configs);
  const auto rules = game::CatalogueCheck::ReadDifficultyRules(ReadCatalogueJson(args.assets));
  for (auto& failure : game::CatalogueCheck::CheckDifficulty(session.configs, rules)) failures.push_back(std::move(failure));
  for (const auto& failure : failures) std::printf("%s: %s\n", failure.levelId.c_str(), failure.reason.c_str());
  failing += static_cast<int>(failures.size());
  std::printf("%d levels checked, %d problems\n", levels, failing);
  return failing == 0 ? 0 : 1;
}

// The check's report is its output: log lines (the validator's warnings among them) go to stdout as
// written, followed by one line per failing level.
int Check(const Args& args) {
  if (!args.rest.empty()) return Usage();
  base::Log::SetStderr(false);
  const auto sink = base::Log::AddSink([](const base::LogEntry& entry) {
    std::fprintf(stdout, "%s\n", entry.message.c_str());
    std::fflush(stdout);
  });
  const int status = CheckReport(args);
  base::Log::RemoveSink(sink);
  return status;
}

int ExportJson(const Args& args) {
  if (!args.rest.empty()) return Usage();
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
    const std::string size = level->spr ? std::to_string(level->spr->width) + "x" + std::to_string(level->spr->height) : "-";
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
  if (!level) return 1;
  std::cout << game::CatalogueCheck::CluesText(game::LevelRuntimeData(level));
  return 0;
}

int Solve(const Args& args) {
  if (args.rest.size() != 1) return Usage();
  Session session(args.assets, false);
  if (!session.loaded) return 1;
  auto level = FindLevelWithPicture(session, args.rest[0]);
  if (!level) return 1;
  std::cout << game::CatalogueCheck::SolveText(game::LevelRuntimeData(level));
  return 0;
}

const CommandRegistration kCheck{
    {"check", "check", "validator report, then prove every level has exactly one solution", Check}};
const CommandRegistration kList{{"list", "list", "every level: id, pack, size, name and difficulty", List}};
const CommandRegistration kExport{{"export-json", "export-json", "the loaded catalogue as JSON", ExportJson}};
const CommandRegistration kClues{{"clues", "clues ID", "the level's size, row clues and column clues", Clues}};
const CommandRegistration kSolve{
    {"solve", "solve ID", "the solution found from the clues alone, and whether it is unique", Solve}};

}  // namespace
}  // namespace levels
