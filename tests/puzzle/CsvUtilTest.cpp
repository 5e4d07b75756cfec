#include "puzzle/CsvUtil.h"

#include <gtest/gtest.h>

#include <regex>

#include "puzzle/LevelConfigCSV.h"
#include "puzzle/LevelEvoConfigCSV.h"

namespace game {
namespace {

using Cells = std::vector<std::string>;

struct SplitCase {
  const char* line;
  Cells cells;  // raw cells, doubled quotes not yet undone
};

TEST(CsvUtilTest, SplitsCellsLikeTheCellExpression) {
  const SplitCase cases[] = {
      {"a,b,c", {"a", "b", "c"}},
      {"", {}},
      {"a,b,", {"a", "b"}},      // a trailing comma adds no cell
      {"a,,b", {"a", "", "b"}},  // two commas: an empty cell
      {",a", {"", "a"}},         // a leading comma: an empty first cell
      {",,", {"", ""}},
      {"\"x,y\",z", {"x,y", "z"}},  // quoted cells keep commas
      {"\"a\"\"b\"", {"a\"\"b"}},   // doubled quotes stay until undone
      {"\"\"", {"\"\""}},           // two quotes alone are an unquoted cell
      {"\"\",a", {"\"\"", "a"}},
      {" a , b", {" a ", " b"}},        // cells are not trimmed
      {"ab\"c\",d", {"ab\"c\"", "d"}},  // quotes inside an unquoted cell stay
      {"\"a\"b,c", {"a", "b", "c"}},    // text after a closing quote starts a new cell
      {"\"open,x", {"\"open", "x"}},    // an unclosed quote is ordinary text
      {"\"a,\"\"b\"\"\",c", {"a,\"\"b\"\"", "c"}},
      {"\"\"\"\"", {"\"\""}},  // quoted cell holding one doubled quote
      {"#x,y", {"#x", "y"}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(CsvUtil::SplitCells(c.line), c.cells) << "line: " << c.line;
  }
}

// The same expression in std::regex syntax (no named groups): group 2 is a quoted cell's text,
// group 3 an unquoted cell, neither an empty cell.
Cells SplitWithRegex(const std::string& line) {
  static const std::regex kCell(R"re(((?=[,\r\n])|"((?:[^"]|"")+)"|([^,\r\n]+)),?)re");
  Cells cells;
  for (auto it = std::sregex_iterator(line.begin(), line.end(), kCell); it != std::sregex_iterator(); ++it) {
    const auto& m = *it;
    cells.push_back(m[2].matched ? m[2].str() : m[3].matched ? m[3].str() : std::string());
  }
  return cells;
}

TEST(CsvUtilTest, ScannerAgreesWithTheExpressionOnEveryShortLine) {
  const std::string alphabet = "a,\" ";
  std::vector<std::string> lines{""};
  for (int length = 1; length <= 7; ++length) {
    std::vector<std::string> longer;
    for (const auto& line : lines) {
      if (static_cast<int>(line.size()) != length - 1) continue;
      for (char c : alphabet) longer.push_back(line + c);
    }
    lines.insert(lines.end(), longer.begin(), longer.end());
  }
  int compared = 0;
  for (const auto& line : lines) {
    ASSERT_EQ(CsvUtil::SplitCells(line), SplitWithRegex(line)) << "line: [" << line << "]";
    ++compared;
  }
  EXPECT_GT(compared, 20000);
}

TEST(CsvUtilTest, SplitsLinesAtEveryKindOfBreak) {
  using Lines = std::vector<std::string_view>;
  EXPECT_EQ(CsvUtil::SplitLines("a\nb\r\nc\rd"), (Lines{"a", "b", "c", "d"}));
  EXPECT_EQ(CsvUtil::SplitLines("a\n\nb\n"), (Lines{"a", "", "b", ""}));
  EXPECT_EQ(CsvUtil::SplitLines(""), Lines{});
}

TEST(CsvUtilTest, UndoesDoubledQuotes) {
  EXPECT_EQ(CsvUtil::UndoubleQuotes("a\"\"b"), "a\"b");
  EXPECT_EQ(CsvUtil::UndoubleQuotes("\"\"\"\""), "\"\"");
  EXPECT_EQ(CsvUtil::UndoubleQuotes("\"\"\""), "\"\"");
  EXPECT_EQ(CsvUtil::UndoubleQuotes("plain"), "plain");
}

TEST(CsvUtilTest, HeaderRemovesWhiteSpaceSkipsCommentsAndKeepsTheLaterDuplicate) {
  using Columns = std::vector<std::pair<std::string, int>>;
  EXPECT_EQ(CsvUtil::ReadHeader("id, Spr Name ,name,# notes,factTitle,factDesc"),
            (Columns{{"id", 0}, {"sprname", 1}, {"name", 2}, {"facttitle", 4}, {"factdesc", 5}}));
  EXPECT_EQ(CsvUtil::ReadHeader("name,id,NAME"), (Columns{{"name", 2}, {"id", 1}}));
  EXPECT_EQ(CsvUtil::ReadHeader("  #id,,name"), (Columns{{"", 1}, {"name", 2}}));
}

const char* kHeader = "id, Spr Name ,name,# notes,factTitle,factDesc\n";

struct RowCase {
  const char* row;
  std::optional<std::string> id, sprName, name, factTitle, factDesc;
};

TEST(CsvUtilTest, RowsFillFieldsByColumnPosition) {
  const RowCase cases[] = {
      {"a,pic,\"Tea, hot\",ignored,T,\"say \"\"hi\"\"\"", "a", "pic", "Tea, hot", "T", "say \"hi\""},
      {"a,pic,Name,", "a", "pic", "Name", std::nullopt, std::nullopt},  // short row: later fields absent
      {"a,,Name,x,T,D", "a", "", "Name", "T", "D"},                     // empty cell: empty string
      {"a,\"\",N,x,T,D", "a", "\"", "N", "T", "D"},                     // "" alone: one quote
      {" a,pic,N,x,T,D", " a", "pic", "N", "T", "D"},                   // leading space kept
      {"#b,pic,N,x,T,D", "#b", "pic", "N", "T", "D"},                   // '#' row is an ordinary row
      {"a,p,N,x,T,D,extra", "a", "p", "N", "T", "D"},
  };
  for (const auto& c : cases) {
    const auto rows = CsvUtil::LoadObjectsWithContent<LevelConfigCSV>(std::string(kHeader) + c.row);
    ASSERT_EQ(rows.size(), 1u) << c.row;
    EXPECT_EQ(rows[0].id, c.id) << c.row;
    EXPECT_EQ(rows[0].sprName, c.sprName) << c.row;
    EXPECT_EQ(rows[0].name, c.name) << c.row;
    EXPECT_EQ(rows[0].factTitle, c.factTitle) << c.row;
    EXPECT_EQ(rows[0].factDesc, c.factDesc) << c.row;
  }
}

TEST(CsvUtilTest, OnlyRowsThatFillAFieldBecomeRecords) {
  const auto rows = CsvUtil::LoadObjectsWithContent<LevelConfigCSV>("id,name\r\n\r\nfirst,One\r\n\nsecond\r\n,\r\n");
  ASSERT_EQ(rows.size(), 3u);  // blank lines yield nothing; "," yields an empty id
  EXPECT_EQ(rows[0].name, "One");
  EXPECT_EQ(rows[1].id, "second");
  EXPECT_EQ(rows[1].name, std::nullopt);
  EXPECT_EQ(rows[2].id, "");
  // No header, no rows; a header alone, no rows; unknown columns fill nothing.
  EXPECT_TRUE(CsvUtil::LoadObjectsWithContent<LevelConfigCSV>("").empty());
  EXPECT_TRUE(CsvUtil::LoadObjectsWithContent<LevelConfigCSV>("id,name").empty());
  EXPECT_TRUE(CsvUtil::LoadObjectsWithContent<LevelConfigCSV>("colour,size\nred,5").empty());
}

TEST(CsvUtilTest, ColumnNamesMatchFieldsWhateverTheirCase) {
  const auto rows = CsvUtil::LoadObjectsWithContent<LevelEvoConfigCSV>("EVOID,SprName,FACTDESC\nevo-a,p,d");
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_EQ(rows[0].evoId, "evo-a");
  EXPECT_EQ(rows[0].sprName, "p");
  EXPECT_EQ(rows[0].factDesc, "d");
}

TEST(CsvUtilTest, StrictReadingWarnsOncePerMissingColumn) {
  base::Log::SetStderr(false);
  base::LogCapture log;
  const auto rows = CsvUtil::LoadObjectsWithContent<LevelConfigCSV>("id,name,factTitle\nonly", true);
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_EQ(log.Count("CsvUtil: error parsing line 'only': not enough fields", base::LogLevel::Warning), 2);
  log.Clear();
  CsvUtil::LoadObjectsWithContent<LevelConfigCSV>("id,name,factTitle\nonly", false);
  EXPECT_EQ(log.Count("not enough fields"), 0);
  base::Log::SetStderr(true);
}

}  // namespace
}  // namespace game
