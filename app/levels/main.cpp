// tessel-levels: the content tool. Checks the shipped levels (tables, pictures, facts and that every
// level's clues have exactly one solution), exports the loaded catalogue as JSON and prints a level's
// clues or the solver's solution. Commands live in their own files of this folder (see Tool.h).
#include <string>

#include "Tool.h"
#include "platform/Assets.h"

int main(int argc, char** argv) {
  levels::Args args;
  // Installed beside the game, or the build's own folder.
  args.assets = platform::AssetsRoot();
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg == "--assets" && args.command.empty()) {
      if (++i >= argc) return levels::Usage();
      args.assets = argv[i];
    } else if (arg == "-h" || arg == "--help") {
      levels::Usage();
      return 0;
    } else if (args.command.empty()) {
      args.command = arg;
    } else {
      args.rest.push_back(arg);
    }
  }
  for (const auto& command : levels::Commands()) {
    if (args.command == command.name) return command.run(args);
  }
  return levels::Usage();
}
