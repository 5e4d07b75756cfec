#pragma once
// The pieces every tessel-levels command shares: its arguments, the loaded catalogue and the table
// of commands. A command lives in its own file of this folder and registers itself:
//
//   namespace { int Render(const levels::Args& args) { ... } }
//   static levels::CommandRegistration kRender{{"render", "render ID OUT.png", "the level's board as a PNG", Render}};
#include <filesystem>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "puzzle/GameLevelConfigs.h"

namespace levels {

struct Args {
  std::filesystem::path assets;
  std::string command;
  std::vector<std::string> rest;  // the command's own arguments
};

using CommandFn = int (*)(const Args&);

struct Command {
  std::string name;
  std::string synopsis;  // e.g. "solve ID"
  std::string summary;
  CommandFn run = nullptr;
};

const std::vector<Command>& Commands();
void RegisterCommand(Command command);

struct CommandRegistration {
  explicit CommandRegistration(Command command) { RegisterCommand(std::move(command)); }
};

int Usage();

// The catalogue as the game loads it, in the authoring environment: the tables read in one step by
// the same code the loading job runs pack by pack on devices; `validate` runs the validator job first.
struct Session {
  game::GameLevelConfigs configs;
  std::vector<std::string> problems;  // catalogue files that could not be read
  bool loaded = false;

  Session(const std::filesystem::path& assets, bool validate);
};

// The catalogue file as JSON (null when missing or unreadable), for the designer's settings the game
// itself does not load.
nlohmann::json ReadCatalogueJson(const std::filesystem::path& assets);

// The level with a picture, or null after telling why on stderr.
game::LevelConfigPtr FindLevelWithPicture(const Session& session, const std::string& id);

}  // namespace levels
