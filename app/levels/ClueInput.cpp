/*
 * Turns clue file text into game::NonogramClues, or into nothing when the text breaks a rule.
 * ReadCluesFile reads the file as bytes, cuts it into trimmed lines and picks a format from those
 * lines, not from the file's extension. The size-headed export is parsed here by
 * ReadExportedClues, while the other two formats go to the puzzle module's readers. Whatever
 * reader ran, its result must also pass Problem() before it is returned, so callers get either
 * clues or a filled error.
 */
#include "ClueInput.h"

#include <algorithm>
#include <cctype>
#include <fstream>
#include <sstream>
#include <vector>

#include "puzzle/ClueFiles.h"

namespace levels {
namespace {

std::vector<std::string> Lines(std::string_view text) {
  std::vector<std::string> lines;
  std::istringstream in{std::string(text)};
  std::string line;
  while (std::getline(in, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    const auto b = line.find_first_not_of(" \t");
    // A blank line stays in the list as an empty string, because the export reader finds its
    // sections by line index.
    lines.push_back(b == std::string::npos ? std::string() : line.substr(b, line.find_last_not_of(" \t") - b + 1));
  }
  return lines;
}

// An empty line or a lone "0" gives an empty list, which is how a line without runs is written: "3
// 0 1" becomes {3, 1}.
std::optional<std::vector<int>> Runs(const std::string& line) {
  std::vector<int> runs;
  std::istringstream words(line);
  std::string word;
  while (words >> word) {
    // The six-character limit keeps std::stoi within int, so it can not throw here.
    if (word.size() > 6 || word.find_first_not_of("0123456789") != std::string::npos) return std::nullopt;
    if (const int value = std::stoi(word); value > 0) runs.push_back(value);
  }
  return runs;
}

bool Looks(const std::string& head, const char* key) { return head.rfind(key, 0) == 0; }

// Colour puzzles name their colours in `color` lines and tag runs with letters ("2a,1b").
bool IsColourNon(const std::vector<std::string>& lines) {
  bool inSection = false;
  for (const auto& line : lines) {
    if (Looks(line, "color") || Looks(line, "colour")) return true;
    if (line == "rows" || line == "columns") {
      inSection = true;
      continue;
    }
    // "2a,1b" starts with a digit and holds a letter, so it marks colour; a line starting with a
    // letter, such as a title, ends the section instead.
    if (inSection && !line.empty() && std::isalpha(static_cast<unsigned char>(line[0])) == 0) {
      for (char c : line) {
        if (std::isalpha(static_cast<unsigned char>(c))) return true;
      }
    } else if (!line.empty() && std::isalpha(static_cast<unsigned char>(line[0]))) {
      inSection = false;
    }
  }
  return false;
}

}  // namespace

std::optional<game::NonogramClues> ReadExportedClues(std::string_view text) {
  const auto lines = Lines(text);
  game::NonogramClues clues;
  char x = 0;
  std::istringstream head(lines.empty() ? std::string() : lines[0]);
  if (!(head >> clues.width >> x >> clues.height) || x != 'x' || clues.width <= 0 || clues.height <= 0)
    return std::nullopt;
  const std::size_t rowsAt = 1, columnsAt = rowsAt + 1 + clues.height;
  // The length test comes first, since the two lookups after it index into lines.
  if (lines.size() < columnsAt + 1 + clues.width || lines[rowsAt] != "rows:" || lines[columnsAt] != "columns:")
    return std::nullopt;
  for (int i = 0; i < clues.height + clues.width; ++i) {
    const bool row = i < clues.height;
    auto runs = Runs(lines[row ? rowsAt + 1 + i : columnsAt + 1 + (i - clues.height)]);
    if (!runs) return std::nullopt;
    (row ? clues.rows : clues.columns).push_back(std::move(*runs));
  }
  return clues;
}

std::optional<game::NonogramClues> ReadCluesFile(const std::filesystem::path& path, std::string& error) {
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    error = "can not open " + path.string();
    return std::nullopt;
  }
  std::stringstream buffer;
  buffer << in.rdbuf();
  const std::string text = buffer.str();
  const auto lines = Lines(text);
  std::optional<game::NonogramClues> clues;
  const char* format = "";
  // "10x10" without a space selects the export; this is tested before the search for bare "rows"
  // or "columns", which lack the export's colon.
  if (!lines.empty() && lines[0].find('x') != std::string::npos && lines[0].find(' ') == std::string::npos) {
    format = "clue export";
    clues = ReadExportedClues(text);
  } else if (std::any_of(lines.begin(), lines.end(),
                         [](const std::string& l) { return l == "rows" || l == "columns"; })) {
    if (IsColourNon(lines)) {
      error = path.string() + ": two-colour puzzles are not supported; only black-and-white clues can be solved";
      return std::nullopt;
    }
    format = ".non";
    clues = game::ReadNonClues(text);
  } else {
    format = ".nin";
    clues = game::ReadNinClues(text);
  }
  if (!clues) {
    error = path.string() + ": not a readable " + std::string(format) + " clue file";
    return std::nullopt;
  }
  if (auto problem = clues->Problem(); !problem.empty()) {
    error = path.string() + ": " + problem;
    return std::nullopt;
  }
  return clues;
}

}  // namespace levels
