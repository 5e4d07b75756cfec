/*
 * Holds the command table and loads the catalogue the commands work on. Registrations fill the
 * table during static initialisation, main looks a name up through Commands(), and handlers that
 * need levels build a Session. Its constructor loads the configs, validates them if asked and then
 * reads the level tables, in that order. If the load fails it returns early with loaded still
 * false, so callers test that flag before using configs.
 */
#include "Tool.h"

#include <algorithm>
#include <cstdio>
#include <fstream>

#include "puzzle/CatalogueLoader.h"
#include "puzzle/LevelDataValidatorJob.h"
#include "puzzle/LevelTables.h"

namespace levels {
namespace {

// Filled during static initialisation, so a function-local list.
std::vector<Command>& Table() {
  // Built on the first call, so a registration in another source file can run before this one's
  // own statics are set up.
  static std::vector<Command> commands;
  return commands;
}

}  // namespace

const std::vector<Command>& Commands() { return Table(); }

void RegisterCommand(Command command) {
  auto& table = Table();
  table.push_back(std::move(command));
}

int Usage() {
  std::fputs("usage: tessel-levels [--assets DIR] COMMAND\n", stderr);
  auto commands = Commands();
  // Sorts a copy, since the order of registration across source files is not fixed by the
  // language.
  std::sort(commands.begin(), commands.end(), [](const Command& a, const Command& b) { return a.name < b.name; });
  for (const auto& c : commands) std::fprintf(stderr, "  %-16s %s\n", c.synopsis.c_str(), c.summary.c_str());
  return 2;
}

Session::Session(const std::filesystem::path& assets, bool validate) {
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

nlohmann::json ReadCatalogueJson(const std::filesystem::path& assets) {
  std::ifstream in(assets / game::CatalogueLoader::kCatalogueFile);
  if (!in) return nullptr;
  return nlohmann::json::parse(in, nullptr, false);  // a discarded value on bad JSON: no settings
}

game::LevelConfigPtr FindLevelWithPicture(const Session& session, const std::string& id) {
  auto level = session.configs.GetLevelConfig(id);
  if (!level) {
    std::fprintf(stderr, "no level with id '%s'\n", id.c_str());
    return nullptr;
  }
  if (!level->spr) {
    std::fprintf(stderr, "level '%s' has no picture\n", id.c_str());
    return nullptr;
  }
  return level;
}

}  // namespace levels
