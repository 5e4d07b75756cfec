#pragma once
// Clue files a designer hands to `solve --clues`: the common .non and .nin text formats and the
// tool's own `clues ID` export ("WxH", then "rows:" and "columns:" sections).
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "puzzle/NonogramSolver.h"

namespace levels {

// Our own export, as `clues ID` prints it.
std::optional<game::NonogramClues> ReadExportedClues(std::string_view text);

// Reads any of the formats, chosen by content; on failure the reason is in `error`.
std::optional<game::NonogramClues> ReadCluesFile(const std::filesystem::path& path, std::string& error);

}  // namespace levels
