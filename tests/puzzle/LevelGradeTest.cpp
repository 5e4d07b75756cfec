// Grading by line passes and single-cell probes on small pictures whose answers are known.
#include "puzzle/LevelGrade.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace game {
namespace {

struct Case {
  const char* name;
  std::vector<std::string> picture;
  bool lineSolvable;
  bool probed;  // needs at least one probe
  bool needsSearch;
};

const std::vector<Case> kCases = {
    {"heart, line by line", {".#.#.", "#####", "#####", ".###.", "..#.."}, true, false, false},
    {"one probe opens it", {"#....#", "##..#.", ".##..#", ".###..", "..#...", "##...#"}, false, true, false},
    // Two diagonal cells can swap with the other two: no reasoning decides them.
    {"ambiguous diagonal", {"#.", ".#"}, false, false, true},
};

TEST(LevelGradeTest, KnownPictures) {
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    const auto grade = GradePicture(c.picture);
    EXPECT_EQ(grade.width, static_cast<int>(c.picture.front().size()));
    EXPECT_EQ(grade.height, static_cast<int>(c.picture.size()));
    EXPECT_EQ(grade.lineSolvable, c.lineSolvable);
    EXPECT_EQ(grade.probes > 0, c.probed);
    EXPECT_EQ(grade.needsSearch, c.needsSearch);
    EXPECT_FALSE(grade.contradiction);
    EXPECT_EQ(grade.unknownCells == 0, !c.needsSearch);
    EXPECT_EQ(static_cast<int>(grade.openCells.size()), grade.unknownCells);
  }
}

TEST(LevelGradeTest, FiguresOfTheHeart) {
  const auto grade = GradePicture({".#.#.", "#####", "#####", ".###.", "..#.."});
  // Rows settle the two full rows and the middle of the others; the columns finish the rest.
  EXPECT_EQ(grade.linePasses, 2);
  EXPECT_EQ(grade.probes, 0);
  EXPECT_EQ(grade.maxRuns, 2);
  EXPECT_EQ(grade.Summary(), "line 2 passes");
}

TEST(LevelGradeTest, DifficultyOrdersByWork) {
  const auto small = GradePicture({".#.#.", "#####", "#####", ".###.", "..#.."});
  const auto probed = GradePicture({"#....#", "##..#.", ".##..#", ".###..", "..#...", "##...#"});
  const auto search = GradePicture({"#.", ".#"});
  EXPECT_LT(small.Difficulty(), probed.Difficulty());
  EXPECT_LT(probed.Difficulty(), search.Difficulty());
  EXPECT_GE(search.Difficulty(), 1000);  // always after every level that can be reasoned out
  EXPECT_EQ(search.openCells, (std::vector<int>{0, 1, 2, 3}));
}

TEST(LevelGradeTest, ContradictoryAndEmptyClues) {
  // One row asking for a run of 2 in a single column.
  const auto bad = GradeClues({{2}}, {{}});
  EXPECT_TRUE(bad.contradiction);
  EXPECT_FALSE(bad.needsSearch);
  EXPECT_GE(bad.Difficulty(), 1000);
  const auto none = GradeClues({}, {});
  EXPECT_EQ(none.width, 0);
  EXPECT_FALSE(none.needsSearch);
}

}  // namespace
}  // namespace game
