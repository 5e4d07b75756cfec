// tessel-levels: the content tool. Checks the shipped levels (tables, pictures, facts and that every
// level's clues have exactly one solution), exports the loaded catalogue as JSON and prints a level's
// clues or the solver's solution.
#include <cstdio>
#include <filesystem>
#include <functional>
#include <iostream>
#include <string>
#include <vector>

#include "BuildInfo.h"
#include "core/Log.h"
#include "puzzle/CatalogueCheck.h"
#include "puzzle/CatalogueLoader.h"
#include "puzzle/GameLevelConfigs.h"
#include "puzzle/LevelDataValidatorJob.h"
#include "puzzle/LevelTables.h"
#include "puzzle/LevelRuntimeData.h"

namespace {

using game::GameLevelConfigs;

struct Args {
  std::filesystem::path assets = tessel::build::kAssetsDir;
  std::string command;
  std::vector<std::string> rest;
};

int Usage() {
  std::fputs(
      "usage: tessel-levels [--assets DIR] COMMAND\n"
      "  check          validator report, then prove every level has exactly one solution\n"
      "  export-json    the loaded catalogue as JSON\n"
      "  clues ID       the level's size and clues\n"
      "  solve ID       the solution found from the clues alone, and whether it is unique\n",
      stderr);
  return 2;
}

// The content tool is the authoring environment: the validator reports, and the tables are read in
// one step by the same code the loading job runs pack by pack on devices.
struct Session {
  GameLevelConfigs configs;
  std::vector<std::string> problems;
  bool loaded = false;

  explicit Session(const std::filesystem::path& assets, bool validate) {
    auto catalogue = game::CatalogueLoader::Load(assets, &problems);
    if (!catalogue) return;
    configs = std::move(*catalogue);
    loaded = true;
    if (validate) {
      game::LevelDataValidatorJob validator(configs, game::LevelDataOptions{.authoring = true});
      validator.Start();
    }
    game::LevelTables::LoadAll(configs);
  }
};

int CheckReport(const Args& args) {
  Session session(args.assets, true);
  if (!session.loaded) return 1;
  // Catalogue problems were logged as "[Catalogue] ..." lines already.
  int failing = static_cast<int>(session.problems.size());
  int levels = 0;
  game::CatalogueCheck::ForEachLevel(session.configs, [&](const game::LevelConfigPtr&, const std::string&) { ++levels; });
  const auto failures = game::CatalogueCheck::CheckLevels(session.configs);
  for (const auto& failure : failures) std::printf("%s: %s\n", failure.levelId.c_str(), failure.reason.c_str());
  failing += static_cast<int>(failures.size());
  std::printf("%d levels checked, %d problems\n", levels, failing);
  return failing == 0 ? 0 : 1;
}

game::LevelConfigPtr FindLevel(const Session& session, const std::string& id) {
  auto level = session.configs.GetLevelConfig(id);
  if (!level) std::fprintf(stderr, "no level with id '%s'\n", id.c_str());
  else if (!level->spr) std::fprintf(stderr, "level '%s' has no picture\n", id.c_str());
  return level && level->spr ? level : nullptr;
}

// The check's report is its output: log lines (the validator's warnings among them) go to stdout as
// written, followed by one line per failing level.
int Check(const Args& args) {
  core::Log::SetStderr(false);
  const auto sink = core::Log::AddSink([](const core::LogEntry& entry) {
    std::fprintf(stdout, "%s\n", entry.message.c_str());
    std::fflush(stdout);
  });
  const int status = CheckReport(args);
  core::Log::RemoveSink(sink);
  return status;
}

int ExportJson(const Args& args) {
  Session session(args.assets, false);
  if (!session.loaded) return 1;
  std::cout << game::CatalogueCheck::ToJson(session.configs).dump(2) << "\n";
  return 0;
}

int Clues(const Args& args) {
  if (args.rest.size() != 1) return Usage();
  Session session(args.assets, false);
  if (!session.loaded) return 1;
  auto level = FindLevel(session, args.rest[0]);
  if (!level) return 1;
  std::cout << game::CatalogueCheck::CluesText(game::LevelRuntimeData(level));
  return 0;
}

int Solve(const Args& args) {
  if (args.rest.size() != 1) return Usage();
  Session session(args.assets, false);
  if (!session.loaded) return 1;
  auto level = FindLevel(session, args.rest[0]);
  if (!level) return 1;
  std::cout << game::CatalogueCheck::SolveText(game::LevelRuntimeData(level));
  return 0;
}

struct Command {
  const char* name;
  std::function<int(const Args&)> run;
};

// `render ID` (the level's board as a PNG) joins this table with the board view.
const std::vector<Command>& Commands() {
  static const std::vector<Command> kCommands{
      {"check", Check},
      {"export-json", ExportJson},
      {"clues", Clues},
      {"solve", Solve},
  };
  return kCommands;
}

}  // namespace

int main(int argc, char** argv) {
  Args args;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg == "--assets" && args.command.empty()) {
      if (++i >= argc) return Usage();
      args.assets = argv[i];
    } else if (arg == "-h" || arg == "--help") {
      Usage();
      return 0;
    } else if (args.command.empty()) {
      args.command = arg;
    } else {
      args.rest.push_back(arg);
    }
  }
  for (const auto& command : Commands()) {
    if (args.command == command.name) return command.run(args);
  }
  return Usage();
}
