#include "puzzle/CsvUtil.h"

#include <cctype>

namespace game {
namespace {

bool IsBreak(char c) { return c == '\r' || c == '\n'; }
bool IsSpace(char c) { return std::isspace(static_cast<unsigned char>(c)) != 0; }
char Lower(char c) { return static_cast<char>(std::tolower(static_cast<unsigned char>(c))); }

}  // namespace

std::vector<std::string_view> CsvUtil::SplitLines(std::string_view content) {
  std::vector<std::string_view> lines;
  if (content.empty()) return lines;
  std::size_t start = 0;
  for (std::size_t i = 0; i < content.size(); ++i) {
    if (!IsBreak(content[i])) continue;
    lines.push_back(content.substr(start, i - start));
    if (content[i] == '\r' && i + 1 < content.size() && content[i + 1] == '\n') ++i;
    start = i + 1;
  }
  lines.push_back(content.substr(start));
  return lines;
}

// Scans the line the way the table format's cell expression matches it, repeatedly from the left:
//   empty cell:    an empty match in front of a comma or line break
//   quoted cell:   '"' ( [^"] | '""' )+ '"'   — greedy, backing off to the last closing quote it can use
//   unquoted cell: [^,\r\n]+
// each followed by at most one comma, which is consumed.
std::vector<std::string> CsvUtil::SplitCells(std::string_view line) {
  std::vector<std::string> cells;
  const std::size_t n = line.size();
  std::size_t pos = 0;
  auto skipComma = [&](std::size_t at) { return at < n && line[at] == ',' ? at + 1 : at; };
  while (pos < n) {
    const char c = line[pos];
    if (c == ',' || IsBreak(c)) {
      // Empty cell. Its comma is consumed; in front of a line break the match is empty and the scan
      // moves on by one character all the same.
      cells.emplace_back();
      ++pos;
      continue;
    }
    if (c == '"') {
      // Greedy repetition of one non-quote or a doubled quote, remembering where each step ended.
      std::vector<std::size_t> ends;
      std::size_t q = pos + 1;
      while (q < n) {
        if (line[q] != '"') {
          ++q;
        } else if (q + 1 < n && line[q + 1] == '"') {
          q += 2;
        } else {
          break;
        }
        ends.push_back(q);
      }
      // Back off step by step until a closing quote follows.
      std::size_t close = std::string_view::npos;
      for (auto it = ends.rbegin(); it != ends.rend(); ++it) {
        if (*it < n && line[*it] == '"') {
          close = *it;
          break;
        }
      }
      if (close != std::string_view::npos) {
        cells.emplace_back(line.substr(pos + 1, close - pos - 1));
        pos = skipComma(close + 1);
        continue;
      }
    }
    std::size_t end = pos;
    while (end < n && line[end] != ',' && !IsBreak(line[end])) ++end;
    cells.emplace_back(line.substr(pos, end - pos));
    pos = skipComma(end);
  }
  return cells;
}

std::string CsvUtil::UndoubleQuotes(std::string_view value) {
  std::string out;
  out.reserve(value.size());
  for (std::size_t i = 0; i < value.size(); ++i) {
    out.push_back(value[i]);
    if (value[i] == '"' && i + 1 < value.size() && value[i + 1] == '"') ++i;
  }
  return out;
}

std::vector<std::pair<std::string, int>> CsvUtil::ReadHeader(std::string_view line) {
  std::vector<std::pair<std::string, int>> columns;
  const auto cells = SplitCells(line);
  for (int position = 0; position < static_cast<int>(cells.size()); ++position) {
    std::string_view cell = cells[position];
    while (!cell.empty() && IsSpace(cell.front())) cell.remove_prefix(1);
    if (!cell.empty() && cell.front() == '#') continue;  // a comment column keeps its position
    std::string name;
    for (char ch : cell) {
      if (!IsSpace(ch)) name.push_back(Lower(ch));
    }
    bool replaced = false;
    for (auto& column : columns) {
      if (column.first == name) {
        column.second = position;
        replaced = true;
      }
    }
    if (!replaced) columns.emplace_back(std::move(name), position);
  }
  return columns;
}

bool CsvUtil::EqualsIgnoreCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (Lower(a[i]) != Lower(b[i])) return false;
  }
  return true;
}

}  // namespace game
