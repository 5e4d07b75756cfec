/*
 * Tests the checks that decide whether a level catalogue is fit to ship. A catalogue comes from
 * fixture folders, from the shipped assets or from small pictures drawn as text, and goes through
 * checks for missing content, for a single solution and for rising difficulty. The results are
 * failures tied to a level id, or JSON and text reports. For catalogues read from disk, the fact
 * tables are loaded after the catalogue itself, since they fill in levels that must already exist.
 */
#include "puzzle/CatalogueCheck.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <map>

#include "BuildInfo.h"
#include "base/Log.h"
#include "puzzle/CatalogueLoader.h"
#include "puzzle/LevelRuntimeData.h"
#include "puzzle/LevelTables.h"
#include "puzzle/TextPicture.h"

namespace game {
namespace {

namespace fs = std::filesystem;

const fs::path kFixtures = fs::path(TESSEL_SOURCE_DIR) / "tests/puzzle/fixtures";

// A catalogue that fails to load comes back empty, so the test goes on and fails at its own
// checks.
GameLevelConfigs LoadFixture(const char* name) {
  auto configs = CatalogueLoader::Load(kFixtures / name);
  if (!configs) return {};
  LevelTables::LoadAll(*configs);
  return std::move(*configs);
}

class CatalogueCheckTest : public ::testing::Test {
 protected:
  void SetUp() override { base::Log::SetStderr(false); }
  void TearDown() override { base::Log::SetStderr(true); }
};

TEST_F(CatalogueCheckTest, GoodCatalogueHasNoFailures) {
  const auto configs = LoadFixture("good");
  // The count guards the check below: an empty catalogue would have no level failures to report.
  int levels = 0;
  CatalogueCheck::ForEachLevel(configs, [&](const LevelConfigPtr&, const std::string&) { ++levels; });
  EXPECT_EQ(levels, 6);
  const auto failures = CatalogueCheck::CheckLevels(configs);
  for (const auto& f : failures) ADD_FAILURE() << f.levelId << ": " << f.reason;
}

TEST_F(CatalogueCheckTest, EveryKindOfFailureIsReportedPerLevel) {
  const auto configs = LoadFixture("bad");
  std::map<std::string, std::vector<std::string>> reasons;
  // Reasons are grouped by level id in the order they are reported, as one level can fail more
  // than once.
  for (const auto& f : CatalogueCheck::CheckLevels(configs)) reasons[f.levelId].push_back(f.reason);
  ASSERT_EQ(reasons.count("diagonal"), 1u);
  // rfind with position 0 finds the text only at the very start, so this asks whether the reason
  // begins with it. The two diagonals of a 2x2 board share their clues and have no cell in common,
  // so all 4 cells differ.
  EXPECT_EQ(reasons["diagonal"][0].rfind("ambiguous: a second solution differs in 4 cells", 0), 0u);
  EXPECT_EQ(reasons["ghost"], std::vector<std::string>{"no picture"});
  // Missing content is joined into one reason with semicolons, while the repeated id is a failure
  // of its own.
  EXPECT_EQ(reasons["heart"],
            (std::vector<std::string>{"no fact title; no fact description", "id used more than once"}));
  EXPECT_EQ(reasons["blank"], std::vector<std::string>{"the picture has no coloured cell"});
  EXPECT_EQ(reasons["evo-x-2"], std::vector<std::string>{"no fact title; no fact description; no picture"});
  EXPECT_EQ(reasons.count("four-leaf"), 1u);  // the default level is missing
  // Its neighbour evo-x-2 is reported above, so levels inside evolution chains are checked too,
  // one by one.
  EXPECT_EQ(reasons.count("evo-x-1"), 0u);
}

TEST_F(CatalogueCheckTest, UniquenessReasons) {
  // An empty reason means that the level has exactly one solution.
  EXPECT_EQ(CatalogueCheck::CheckUniqueness(LevelRuntimeData(test::TextPicture({".#.", "###", ".#."}))), "");
  EXPECT_NE(CatalogueCheck::CheckUniqueness(LevelRuntimeData(test::TextPicture({"#.", ".#"}))), "");
  // With probing off and a single search node allowed, the solver has to stop before it knows.
  // That must be reported as undecided, and not as a level that passed.
  const auto undecided = CatalogueCheck::CheckUniqueness(
      LevelRuntimeData(test::TextPicture({"#...#", ".....", "..#..", ".....", "#...#"})),
      {.probing = false, .maxNodes = 1});
  EXPECT_EQ(undecided.rfind("undecided", 0), 0u);
}

TEST_F(CatalogueCheckTest, ExportShowsEveryPackWithCluesAndNullsForAbsentFields) {
  const auto configs = LoadFixture("bad");
  const auto json = CatalogueCheck::ToJson(configs);
  ASSERT_EQ(json["levelPacks"].size(), 2u);
  const auto& broken = json["levelPacks"][0];
  EXPECT_EQ(broken["id"], "broken");
  const auto& diagonal = broken["levels"][0];
  EXPECT_EQ(diagonal["picture"], true);
  EXPECT_EQ(diagonal["width"], 2);
  EXPECT_EQ(diagonal["totalFill"], 2);
  // Each line's clue is a list of run lengths, so a row with one filled cell gives a list holding
  // 1.
  EXPECT_EQ(diagonal["rows"], nlohmann::json::parse("[[1],[1]]"));
  EXPECT_EQ(diagonal["columns"], nlohmann::json::parse("[[1],[1]]"));
  const auto& ghost = broken["levels"][1];
  EXPECT_EQ(ghost["picture"], false);
  // The fields that come from the picture are null without one, so a reader can tell a missing
  // picture from an empty one.
  for (const char* key : {"width", "height", "totalFill", "rows", "columns"}) EXPECT_TRUE(ghost[key].is_null()) << key;
  const auto& heart = broken["levels"][2];
  EXPECT_EQ(heart["factTitle"], "");  // an empty cell is an empty text
  // A line with no filled cell has an empty list in the JSON, where the text report writes 0.
  EXPECT_EQ(broken["levels"][4]["rows"], nlohmann::json::parse("[[],[]]"));
  EXPECT_TRUE(json["inactivePack"]["levels"].empty());
  const auto& chain = json["levelEvoPacks"][0]["chains"][0];
  EXPECT_EQ(chain["id"], "evo-x");
  EXPECT_EQ(chain["name"], "Unknown");
  EXPECT_EQ(chain["levels"][1]["id"], "evo-x-2");
  EXPECT_TRUE(chain["levels"][1]["factTitle"].is_string());

  // A short row leaves its later fields absent: null in the export.
  LevelConfig shortRow;
  shortRow.id = "short";
  shortRow.name = "Short";
  const auto level = CatalogueCheck::LevelToJson(shortRow);
  EXPECT_TRUE(level["factTitle"].is_null());
  EXPECT_TRUE(level["factDesc"].is_null());
}

TEST_F(CatalogueCheckTest, CluesAndSolveText) {
  const LevelRuntimeData level(test::TextPicture({"##.", "...", "#.#"}));
  // The rows ##. and ... and #.# give 2, 0 and 1 1. Read downwards, the first column has two
  // separate cells, so 1 1, and the others have one each.
  EXPECT_EQ(CatalogueCheck::CluesText(level), "3x3\nrows:\n2\n0\n1 1\ncolumns:\n1 1\n1\n1\n");
  EXPECT_EQ(CatalogueCheck::SolveText(level), "##.\n...\n#.#\nunique (line solving alone)\n");
  const auto ambiguous = CatalogueCheck::SolveText(LevelRuntimeData(test::TextPicture({"#.", ".#"})));
  EXPECT_NE(ambiguous.find("not unique: another solution differs in 4 cells"), std::string::npos);
}

// The shipped content: every pack loads, and every level has a picture and exactly one solution.
TEST_F(CatalogueCheckTest, ShippedCatalogueLoadsAndEveryLevelIsUnique) {
  const fs::path assets = tessel::build::kAssetsDir;
  // A build without the content skips this test, as there would be nothing to check.
  if (!fs::exists(assets / CatalogueLoader::kCatalogueFile)) GTEST_SKIP() << "no catalogue in " << assets;
  std::vector<std::string> problems;
  // Problems are collected apart from the result, because a catalogue can load and still have
  // entries to complain about.
  auto configs = CatalogueLoader::Load(assets, &problems);
  ASSERT_TRUE(configs);
  for (const auto& p : problems) ADD_FAILURE() << p;
  LevelTables::LoadAll(*configs);
  EXPECT_GE(configs->levelPacks.size(), 3u);
  EXPECT_NE(configs->GetLevelConfigs(LevelPack::kInventionPackId), nullptr);
  EXPECT_NE(configs->GetLevelConfig(GameLevelConfigs::kDefaultLevelId), nullptr);
  for (const auto& pack : configs->levelPacks) EXPECT_FALSE(pack.levelConfigs.empty()) << pack.id;
  for (const auto& pack : configs->levelEvoPacks) {
    // Every chain id has to start with the common prefix.
    for (const auto& chain : pack.levelConfigs) EXPECT_EQ(chain.id.rfind(LevelEvoConfig::kChainIdPrefix, 0), 0u) << chain.id;
  }
  for (const auto& f : CatalogueCheck::CheckLevels(*configs)) ADD_FAILURE() << f.levelId << ": " << f.reason;
}


// Pictures whose grades are known (see LevelGradeTest): a line-solvable 5x5, a 6x6 that needs a probe
// and an ambiguous 2x2 no reasoning can finish.
const std::vector<std::string> kHeart = {".#.#.", "#####", "#####", ".###.", "..#.."};
const std::vector<std::string> kProbe = {"#....#", "##..#.", ".##..#", ".###..", "..#...", "##...#"};
const std::vector<std::string> kGuess = {"#.", ".#"};
const std::vector<std::string> kBig = {"##########", "#........#", "#.######.#", "#.#....#.#", "#.#.##.#.#",
                                       "#.#.##.#.#", "#.#....#.#", "#.######.#", "#........#", "##########"};

GameLevelConfigs Packs(std::vector<std::vector<std::pair<std::string, std::vector<std::string>>>> packs) {
  GameLevelConfigs configs;
  int n = 0;
  for (auto& levels : packs) {
    LevelPack pack;
    // The ids count from pack1 in the order given, which is how a test can set a tolerance for
    // pack2 by name.
    pack.id = "pack" + std::to_string(++n);
    // An inner list is one pack and its order is the playing order, which the difficulty check
    // depends on.
    for (auto& [id, rows] : levels) pack.levelConfigs.push_back(test::TextLevel(id, rows));
    configs.levelPacks.push_back(std::move(pack));
  }
  return configs;
}

std::map<std::string, std::string> Reasons(const std::vector<LevelFailure>& failures) {
  std::map<std::string, std::string> out;
  // Several reasons for one level are run together without a separator, so the tests search for
  // parts of the text where more than one can occur.
  for (const auto& f : failures) out[f.levelId] += f.reason;
  return out;
}

TEST_F(CatalogueCheckTest, DifficultyRulesFailTheLevelsThatBreakThem) {
  CatalogueCheck::DifficultyRules rules;
  // The tolerance is how far a grade may fall below the levels before it. In the second pack the
  // heart falls from 14 to 9, which is 5 and too much, while the big board at 12 is only 2 below
  // 14 and passes.
  rules.tolerance = 3;  // the probed 6x6 grades 14, the heart 9, the 10x10 squares 12
  rules.teachingLevels = 2;
  rules.teachingMaxSide = 5;
  // The first pack teaches: its second level needs a probe and is wider than five cells. The second
  // pack falls from a probed level back to an easy one; the third needs a guess.
  const auto configs = Packs({{{"heart", kHeart}, {"probe", kProbe}},
                              {{"probe-2", kProbe}, {"heart-2", kHeart}, {"big", kBig}},
                              {{"guess", kGuess}, {"heart-3", kHeart}}});
  const auto reasons = Reasons(CatalogueCheck::CheckDifficulty(configs, rules));
  EXPECT_EQ(reasons.count("heart"), 0u);
  ASSERT_EQ(reasons.count("probe"), 1u);
  // One level can break both teaching rules, and both are reported.
  EXPECT_NE(reasons.at("probe").find("a teaching level must be solvable line by line"), std::string::npos);
  EXPECT_NE(reasons.at("probe").find("a teaching level is at most 5 cells a side"), std::string::npos);
  EXPECT_EQ(reasons.count("probe-2"), 0u);  // only the first pack teaches
  ASSERT_EQ(reasons.count("heart-2"), 1u);
  EXPECT_EQ(reasons.at("heart-2").rfind("out of difficulty order: ", 0), 0u) << reasons.at("heart-2");
  EXPECT_NE(reasons.at("heart-2").find("after probe-2"), std::string::npos);
  EXPECT_EQ(reasons.count("big"), 0u);
  ASSERT_EQ(reasons.count("guess"), 1u);
  // On the 2x2 diagonal no line settles a single cell, so all 4 are left open.
  EXPECT_EQ(reasons.at("guess"), "needs search: 4 cells stay open after line passes and probes");
  EXPECT_EQ(reasons.count("heart-3"), 0u);  // a level that needs search sets no bar for the rest
  EXPECT_EQ(reasons.size(), 3u);

  // A tolerance as wide as the fall lets the second pack pass; a pack may carry its own.
  rules.packTolerance["pack2"] = 1000;
  // With 1000 allowed for this pack alone, the fall of 5 no longer counts. The general tolerance
  // is still 3.
  EXPECT_EQ(Reasons(CatalogueCheck::CheckDifficulty(configs, rules)).count("heart-2"), 0u);
}

TEST_F(CatalogueCheckTest, TeachingRunsAndEvolutionChains) {
  CatalogueCheck::DifficultyRules rules;
  // The heart's top row .#.#. has two runs, one more than this limit.
  rules.teachingMaxRuns = 1;
  auto configs = Packs({{{"heart", kHeart}}});
  EXPECT_NE(Reasons(CatalogueCheck::CheckDifficulty(configs, rules))["heart"].find("at most 1 runs in a clue, this one 2"),
            std::string::npos);
  // Each evolution chain must rise on its own: a new chain starts from scratch.
  LevelEvoPack evo;
  evo.id = "evo";
  // This chain falls from 14 to 9, more than the tolerance of 2 set below. The second chain rises
  // from 9 to 14. If the 14 were carried over from the first chain, evo-b-1 would fail as well.
  evo.levelConfigs.push_back({"evo-a", "A", {test::TextLevel("evo-a-1", kProbe), test::TextLevel("evo-a-2", kHeart)}});
  evo.levelConfigs.push_back({"evo-b", "B", {test::TextLevel("evo-b-1", kHeart), test::TextLevel("evo-b-2", kProbe)}});
  // The catalogue is replaced, so the teaching failure from the first half does not count in the
  // size check at the end.
  configs = Packs({});
  configs.levelEvoPacks.push_back(evo);
  rules.tolerance = 2;
  const auto reasons = Reasons(CatalogueCheck::CheckDifficulty(configs, rules));
  EXPECT_EQ(reasons.count("evo-a-2"), 1u);
  // The run limit of 1 is still set and the hearts in the chains have two runs, so this also shows
  // that the teaching rules leave evolution chains alone.
  EXPECT_EQ(reasons.size(), 1u);
}

TEST_F(CatalogueCheckTest, ReadsTheDesignersRules) {
  const auto rules = CatalogueCheck::ReadDifficultyRules(nlohmann::json::parse(R"({
    "difficulty": {"tolerance": 7, "teachingLevels": 4, "teachingMaxSide": 15, "teachingMaxRuns": 3},
    "levelPacks": [{"id": "timeline", "difficultyTolerance": 40}, {"id": "plain"}, 5],
    "levelEvoPacks": [{"id": "evo", "difficultyTolerance": "wide"}]
  })"));
  EXPECT_EQ(rules.tolerance, 7);
  EXPECT_EQ(rules.teachingLevels, 4);
  EXPECT_EQ(rules.teachingMaxSide, 15);
  EXPECT_EQ(rules.teachingMaxRuns, 3);
  // Only timeline has a usable number. The pack without a tolerance, the entry that is not an
  // object and the text "wide" are passed over without an error, and those packs fall under the
  // general tolerance.
  EXPECT_EQ(rules.packTolerance, (std::map<std::string, int>{{"timeline", 40}}));
  // Missing or malformed settings keep the defaults.
  const CatalogueCheck::DifficultyRules defaults;
  const auto fallback = CatalogueCheck::ReadDifficultyRules(nlohmann::json::parse(R"({"difficulty": {"tolerance": "x"}})"));
  // A value of the wrong type counts as missing, so the default stays.
  EXPECT_EQ(fallback.tolerance, defaults.tolerance);
  // nullptr becomes a JSON null, so even a document with nothing in it gives usable rules.
  EXPECT_EQ(CatalogueCheck::ReadDifficultyRules(nullptr).teachingLevels, defaults.teachingLevels);
}

}  // namespace
}  // namespace game
