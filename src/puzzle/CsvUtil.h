#pragma once
// Reader of the level tables: a header line naming the columns, then one record per row.
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "base/Log.h"

namespace game {

// A text field a table column can fill; row records list theirs in a static `CsvFields()`.
template <class T>
struct CsvField {
  std::string_view name;
  std::optional<std::string> T::*member;
};

class CsvUtil {
 public:
  // Lines end at "\n", "\r" or "\r\n".
  static std::vector<std::string_view> SplitLines(std::string_view content);

  // The cells of one line as written, without the quotes of a quoted cell and before doubled quotes
  // are undone. Cells are quoted ("a,""b"""), unquoted (quotes inside stay) or empty (",,"); a comma
  // after the last cell adds no empty cell.
  static std::vector<std::string> SplitCells(std::string_view line);

  // Every "" in the value becomes ".
  static std::string UndoubleQuotes(std::string_view value);

  // Column name → position, in order of first appearance; a repeated name takes the later position.
  // Names have all white space removed and are lower-cased; cells starting with "#" are skipped. An
  // empty header cell names the column "", which no field matches.
  static std::vector<std::pair<std::string, int>> ReadHeader(std::string_view line);

  static bool EqualsIgnoreCase(std::string_view a, std::string_view b);

  // One T per row that filled at least one field, in table order. `strict` also warns about rows
  // shorter than the header.
  template <class T>
  static std::vector<T> LoadObjectsWithContent(std::string_view content, bool strict = false) {
    std::vector<T> records;
    const auto lines = SplitLines(content);
    if (lines.empty()) return records;
    const auto columns = ReadHeader(lines.front());
    const auto fields = T::CsvFields();
    for (std::size_t i = 1; i < lines.size(); ++i) {
      const auto cells = SplitCells(lines[i]);
      T record{};
      bool matched = false;
      for (const auto& [column, position] : columns) {
        if (position >= static_cast<int>(cells.size())) {
          if (strict) base::Log::Warning("CsvUtil: error parsing line '{0}': not enough fields", lines[i]);
          continue;
        }
        for (const auto& field : fields) {
          if (EqualsIgnoreCase(field.name, column)) {
            record.*(field.member) = UndoubleQuotes(cells[position]);
            matched = true;
            break;
          }
        }
      }
      if (matched) records.push_back(std::move(record));
    }
    return records;
  }
};

}  // namespace game
