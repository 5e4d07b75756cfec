// tessel-levels grade [ID]: the difficulty figures of one level or of every level.
#include <cstdio>

#include "Tool.h"
#include "platform/Pictures.h"
#include "puzzle/CatalogueCheck.h"
#include "puzzle/LevelGrade.h"
#include "puzzle/LevelRuntimeData.h"

namespace levels {
namespace {

// Expects a level with a picture; callers check that first. The grade is returned so that the
// caller can count levels that need search without grading twice.
game::LevelGrade PrintGrade(const game::LevelConfigPtr& level, const std::string& pack) {
  const auto grade = game::GradeLevel(game::LevelRuntimeData(level));
  std::printf("%s\t%s\t%dx%d\tdifficulty %d\tline-solvable %s\tpasses %d\tprobes %d\tsearch %s\n", level->id.c_str(),
              pack.c_str(), grade.width, grade.height, grade.Difficulty(), grade.lineSolvable ? "yes" : "no",
              grade.linePasses, grade.probes, grade.needsSearch ? "yes" : "no");
  return grade;
}

// Picture files straight from disk, for drawing: the figures and whether the clues are unique.
int GradeFiles(const Args& args) {
  int bad = 0;
  for (const auto& path : args.rest) {
    const auto picture = platform::LoadPicture(path);
    if (!picture) {
      std::printf("%s\tunreadable\n", path.c_str());
      // An unreadable file counts as bad, but the remaining files are still graded.
      ++bad;
      continue;
    }
    const game::LevelRuntimeData level(*picture);
    const auto grade = game::GradeLevel(level);
    // An empty string means the clues have one solution; otherwise the text is the reason and is
    // printed in place of "unique".
    const auto unique = game::CatalogueCheck::CheckUniqueness(level);
    std::printf("%s\t%dx%d\tdifficulty %d\tline-solvable %s\tpasses %d\tprobes %d\tsearch %s\t%s\topen", path.c_str(),
                grade.width, grade.height, grade.Difficulty(), grade.lineSolvable ? "yes" : "no", grade.linePasses,
                grade.probes, grade.needsSearch ? "yes" : "no", unique.empty() ? "unique" : unique.c_str());
    // Cells are numbered row by row and printed as column,row from 0: with width 10, cell 23
    // becomes "3,2".
    for (int cell : grade.openCells) std::printf(" %d,%d", cell % grade.width, cell / grade.width);
    std::printf("\n");
    // Adds at most 1 per picture, even if it both needs search and is not unique.
    bad += grade.needsSearch || !unique.empty();
  }
  return bad == 0 ? 0 : 1;
}

int Grade(const Args& args) {
  // The ending of the first argument decides the mode for all of them. File mode needs no
  // catalogue, so it comes before the Session.
  if (!args.rest.empty() && args.rest[0].ends_with(".png")) return GradeFiles(args);
  if (args.rest.size() > 1) return Usage();
  Session session(args.assets, false);
  if (!session.loaded) return 1;
  if (args.rest.size() == 1) {
    auto level = FindLevelWithPicture(session, args.rest[0]);
    if (!level) return 1;
    std::string packId;
    // The level does not name its pack here, so the catalogue is walked to find it. If several
    // packs hold the level, the last one visited is printed.
    game::CatalogueCheck::ForEachLevel(session.configs, [&](const game::LevelConfigPtr& l, const std::string& pack) {
      if (l == level) packId = pack;
    });
    PrintGrade(level, packId);
    // A single level exits with 0 whatever its grade; the run over the whole catalogue exits with
    // 1 if a level needs search.
    return 0;
  }
  int searching = 0;
  game::CatalogueCheck::ForEachLevel(session.configs, [&](const game::LevelConfigPtr& level, const std::string& pack) {
    if (!level->spr) return;
    searching += PrintGrade(level, pack).needsSearch ? 1 : 0;
  });
  return searching == 0 ? 0 : 1;
}

const CommandRegistration kGrade{{"grade", "grade [ID | FILE.png...]",
                                  "difficulty figures: line-solvable, line passes, probes, whether search is needed",
                                  Grade}};

}  // namespace
}  // namespace levels
