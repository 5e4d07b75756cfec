/*
 * Turns clue text into NonogramClues by cutting it into lines and reading the runs of each grid
 * line as integers. ReadClueFile loads the whole file and passes it to one of two readers, which
 * share the helpers for lines, trimming and runs. A malformed run makes a reader return nothing,
 * while lines missing at the end of the text count as lines without runs.
 */
#include "puzzle/ClueFiles.h"

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "base/Log.h"

namespace game {
namespace {

// A newline at the very end adds no extra line, and empty text gives no lines. One '\r' before the
// newline is dropped, so Windows line ends read like Unix ones.
std::vector<std::string> Lines(std::string_view text) {
  std::vector<std::string> lines;
  std::string line;
  std::istringstream in{std::string(text)};
  while (std::getline(in, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    lines.push_back(line);
  }
  return lines;
}

// Runs separated by spaces or commas; "0" and an empty line both mean a line without runs.
std::optional<std::vector<int>> Runs(const std::string& line) {
  std::vector<int> runs;
  std::string token;
  auto flush = [&]() -> bool {
    if (token.empty()) return true;
    int value = 0;
    for (char c : token) {
      if (c < '0' || c > '9') return false;
      value = value * 10 + (c - '0');
      // Checked after every digit, so the next multiplication by ten can not overflow an int.
      if (value > 100000) return false;
    }
    if (value > 0) runs.push_back(value);
    token.clear();
    return true;
  };
  for (char c : line) {
    if (c == ' ' || c == ',' || c == '\t') {
      if (!flush()) return std::nullopt;
    } else {
      token.push_back(c);
    }
  }
  // The last run has no separator behind it to flush it.
  if (!flush()) return std::nullopt;
  return runs;
}

std::string Trim(const std::string& s) {
  const auto b = s.find_first_not_of(" \t");
  // Without this a blank line would hand npos to substr as its start, which throws.
  if (b == std::string::npos) return {};
  return s.substr(b, s.find_last_not_of(" \t") - b + 1);
}

}  // namespace

std::optional<NonogramClues> ReadNinClues(std::string_view text) {
  const auto lines = Lines(text);
  if (lines.empty()) return std::nullopt;
  NonogramClues clues;
  std::istringstream head(lines[0]);
  if (!(head >> clues.width >> clues.height) || clues.width <= 0 || clues.height <= 0) return std::nullopt;
  // Empty lines are lines without runs, so the count decides; a missing tail means empty lines.
  const std::size_t need = static_cast<std::size_t>(clues.width) + clues.height;
  for (std::size_t i = 0; i < need; ++i) {
    auto runs = i + 1 < lines.size() ? Runs(Trim(lines[i + 1])) : std::vector<int>{};
    if (!runs) return std::nullopt;
    (i < static_cast<std::size_t>(clues.height) ? clues.rows : clues.columns).push_back(*runs);
  }
  return clues;
}

std::optional<NonogramClues> ReadNonClues(std::string_view text) {
  const auto lines = Lines(text);
  NonogramClues clues;
  bool haveRows = false, haveColumns = false;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    const std::string line = Trim(lines[i]);
    std::istringstream words(line);
    std::string key;
    words >> key;
    if (key == "width") {
      words >> clues.width;
    } else if (key == "height") {
      words >> clues.height;
    } else if (key == "rows" || key == "columns") {
      const bool rows = key == "rows";
      const int count = rows ? clues.height : clues.width;
      // The section's length is the size read so far, so `width` and `height` must stand above the
      // sections that use them.
      if (count <= 0) return std::nullopt;
      auto& target = rows ? clues.rows : clues.columns;
      // A section holds exactly one line per grid line; an empty line inside it is an empty line.
      for (int n = 0; n < count; ++n) {
        const std::size_t at = i + 1 + n;
        auto runs = at < lines.size() ? Runs(Trim(lines[at])) : std::vector<int>{};
        if (!runs) return std::nullopt;
        target.push_back(*runs);
      }
      // Skips the lines just read: with `rows` at index 4 and a height of 3, i becomes 7 and the
      // loop goes on at 8.
      i += count;
      (rows ? haveRows : haveColumns) = true;
    }
  }
  if (!haveRows || !haveColumns) return std::nullopt;
  return clues;
}

std::optional<NonogramClues> ReadClueFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    base::Log::Error("[Solver] Can not open clue file: {0}", path.string());
    return std::nullopt;
  }
  std::stringstream buffer;
  buffer << in.rdbuf();
  // The comparison is case-sensitive, and every extension other than ".non" goes to the .nin
  // reader.
  auto clues = path.extension() == ".non" ? ReadNonClues(buffer.str()) : ReadNinClues(buffer.str());
  if (!clues) base::Log::Error("[Solver] Can not read clue file: {0}", path.string());
  return clues;
}

}  // namespace game
