#pragma once
// Readers of the two common text formats of nonogram clues, used to test and measure the solver on
// puzzles drawn elsewhere: "W H" followed by one line of runs per row then per column (.nin), and
// the keyed format with `width`, `height`, `rows` and `columns` sections (.non).
#include <filesystem>
#include <optional>
#include <string_view>

#include "puzzle/NonogramSolver.h"

namespace game {

std::optional<NonogramClues> ReadNinClues(std::string_view text);
std::optional<NonogramClues> ReadNonClues(std::string_view text);
// Picks the reader by extension; logs and gives nothing when the file is unreadable.
std::optional<NonogramClues> ReadClueFile(const std::filesystem::path& path);

}  // namespace game
