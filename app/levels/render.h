#pragma once
// tessel-levels render ID OUT.png [--state solved|empty|GRID_FILE] [--screen WxH]: the level's board,
// clue strips and line numbers drawn by the game's own board view on the headless engine.
#include <filesystem>
#include <string>
#include <vector>

namespace levels {

// args: the command's own arguments (after "render"). Returns the process exit code.
int RunRenderCommand(const std::filesystem::path& assets, const std::vector<std::string>& args);

}  // namespace levels
