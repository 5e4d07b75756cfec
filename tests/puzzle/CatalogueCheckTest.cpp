/*
 * Tests the catalogue checker: uniqueness of solutions, the JSON export, clue and solution text,
 * difficulty and content rules, and reading the difficulty rules from JSON. Catalogues come from a
 * fixture folder, through CatalogueLoader::Load and then LevelTables::LoadAll, or are built in
 * memory by Packs and FactLevel. A check returns a list of failures, which the rule tests fold
 * with Reasons into one text per level id. HalfEmMeasure stands in for real text measuring, so
 * that the limits on texts can be worked out by hand.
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

// Both steps are needed: Load leaves each level table as CSV text, and LoadAll turns that text
// into level configs. If loading fails the result is an empty catalogue, so the caller's
// expectations about levels fail instead of a missing result being dereferenced.
GameLevelConfigs LoadFixture(const char* name) {
  auto configs = CatalogueLoader::Load(kFixtures / name);
  if (!configs) return {};
  LevelTables::LoadAll(*configs);
  return std::move(*configs);
}

// Loading the bad fixture logs errors that are expected here, so stderr output is off during each
// test and turned back on afterwards for the suites that follow.
class CatalogueCheckTest : public ::testing::Test {
 protected:
  void SetUp() override { base::Log::SetStderr(false); }
  void TearDown() override { base::Log::SetStderr(true); }
};

TEST_F(CatalogueCheckTest, GoodCatalogueHasNoFailures) {
  const auto configs = LoadFixture("good");
  int levels = 0;
  // The count backs up the check below: a walk that visited no levels would report no failures
  // either.
  CatalogueCheck::ForEachLevel(configs, [&](const LevelConfigPtr&, const std::string&) { ++levels; });
  EXPECT_EQ(levels, 6);
  const auto failures = CatalogueCheck::CheckLevels(configs);
  for (const auto& f : failures) ADD_FAILURE() << f.levelId << ": " << f.reason;
}

TEST_F(CatalogueCheckTest, EveryKindOfFailureIsReportedPerLevel) {
  const auto configs = LoadFixture("bad");
  std::map<std::string, std::vector<std::string>> reasons;
  // Separate failures of a level stay separate and in the order reported. That is how heart can
  // show two: one text joining its missing facts with semicolons, and one for the repeated id.
  for (const auto& f : CatalogueCheck::CheckLevels(configs)) reasons[f.levelId].push_back(f.reason);
  ASSERT_EQ(reasons.count("diagonal"), 1u);
  // rfind from position 0 can match only at the start, so a result of 0 means the reason begins
  // with this text. In a 2x2 diagonal every row and column has the clue 1, which the opposite
  // diagonal satisfies too, so all 4 cells differ.
  EXPECT_EQ(reasons["diagonal"][0].rfind("ambiguous: a second solution differs in 4 cells", 0), 0u);
  EXPECT_EQ(reasons["ghost"], std::vector<std::string>{"no picture"});
  EXPECT_EQ(reasons["heart"],
            (std::vector<std::string>{"no fact title; no fact description", "id used more than once"}));
  EXPECT_EQ(reasons["blank"], std::vector<std::string>{"the picture has no coloured cell"});
  EXPECT_EQ(reasons["evo-x-2"], std::vector<std::string>{"no fact title; no fact description; no picture"});
  EXPECT_EQ(reasons.count("four-leaf"), 1u);  // the default level is missing
  EXPECT_EQ(reasons.count("evo-x-1"), 0u);
}

TEST_F(CatalogueCheckTest, UniquenessReasons) {
  EXPECT_EQ(CatalogueCheck::CheckUniqueness(LevelRuntimeData(test::TextPicture({".#.", "###", ".#."}))), "");
  EXPECT_NE(CatalogueCheck::CheckUniqueness(LevelRuntimeData(test::TextPicture({"#.", ".#"}))), "");
  // With probing off and a budget of one node the solver has to give up, and that must read
  // differently from having found a second solution.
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
  EXPECT_EQ(diagonal["rows"], nlohmann::json::parse("[[1],[1]]"));
  EXPECT_EQ(diagonal["columns"], nlohmann::json::parse("[[1],[1]]"));
  const auto& ghost = broken["levels"][1];
  EXPECT_EQ(ghost["picture"], false);
  // Without a picture there is nothing to measure, so these are null and not 0 or an empty list,
  // which would describe a real but blank picture.
  for (const char* key : {"width", "height", "totalFill", "rows", "columns"}) EXPECT_TRUE(ghost[key].is_null()) << key;
  const auto& heart = broken["levels"][2];
  EXPECT_EQ(heart["factTitle"], "");  // an empty cell is an empty text
  // A row with no filled cell exports as an empty clue list, whereas CluesText writes 0 for it.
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
  // The last row, #.#, holds two runs of one, hence 1 1. The first column is filled in rows one
  // and three, so it reads 1 1 as well, and the empty middle row is written as 0.
  EXPECT_EQ(CatalogueCheck::CluesText(level), "3x3\nrows:\n2\n0\n1 1\ncolumns:\n1 1\n1\n1\n");
  EXPECT_EQ(CatalogueCheck::SolveText(level), "##.\n...\n#.#\nunique (line solving alone)\n");
  const auto ambiguous = CatalogueCheck::SolveText(LevelRuntimeData(test::TextPicture({"#.", ".#"})));
  EXPECT_NE(ambiguous.find("not unique: another solution differs in 4 cells"), std::string::npos);
}

// The shipped content: every pack loads, and every level has a picture and exactly one solution.
TEST_F(CatalogueCheckTest, ShippedCatalogueLoadsAndEveryLevelIsUnique) {
  const fs::path assets = tessel::build::kAssetsDir;
  // Where the catalogue file is absent the test is skipped, not failed, so the suite can run
  // without the shipped content.
  if (!fs::exists(assets / CatalogueLoader::kCatalogueFile)) GTEST_SKIP() << "no catalogue in " << assets;
  std::vector<std::string> problems;
  auto configs = CatalogueLoader::Load(assets, &problems);
  ASSERT_TRUE(configs);
  // Load can succeed and still list problems, so a loaded catalogue is not enough and each problem
  // counts as a failure.
  for (const auto& p : problems) ADD_FAILURE() << p;
  LevelTables::LoadAll(*configs);
  EXPECT_GE(configs->levelPacks.size(), 3u);
  EXPECT_NE(configs->GetLevelConfigs(LevelPack::kInventionPackId), nullptr);
  EXPECT_NE(configs->GetLevelConfig(GameLevelConfigs::kDefaultLevelId), nullptr);
  for (const auto& pack : configs->levelPacks) EXPECT_FALSE(pack.levelConfigs.empty()) << pack.id;
  for (const auto& pack : configs->levelEvoPacks) {
    for (const auto& chain : pack.levelConfigs)
      EXPECT_EQ(chain.id.rfind(LevelEvoConfig::kChainIdPrefix, 0), 0u) << chain.id;
  }
  for (const auto& f : CatalogueCheck::CheckLevels(*configs)) ADD_FAILURE() << f.levelId << ": " << f.reason;
}

// Pictures whose grades are known (see LevelGradeTest): a line-solvable 5x5, a 6x6 that needs a probe
// and an ambiguous 2x2 no reasoning can finish.
const std::vector<std::string> kHeart = {".#.#.", "#####", "#####", ".###.", "..#.."};
const std::vector<std::string> kProbe = {"#....#", "##..#.", ".##..#", ".###..", "..#...", "##...#"};
const std::vector<std::string> kGuess = {"#.", ".#"};
// Nested squares on a 10x10 board: larger than kProbe but graded easier, which keeps board size
// and difficulty apart in the tests below.
const std::vector<std::string> kBig = {"##########", "#........#", "#.######.#", "#.#....#.#", "#.#.##.#.#",
                                       "#.#.##.#.#", "#.#....#.#", "#.######.#", "#........#", "##########"};

// Builds ordinary packs with ids pack1, pack2 and so on by position, so a rule can address one by
// id, as packTolerance does with pack2. Position matters too, because the first pack is the
// teaching pack. An empty list gives a catalogue without ordinary packs, to which evolution packs
// can be added.
GameLevelConfigs Packs(std::vector<std::vector<std::pair<std::string, std::vector<std::string>>>> packs) {
  GameLevelConfigs configs;
  int n = 0;
  for (auto& levels : packs) {
    LevelPack pack;
    pack.id = "pack" + std::to_string(++n);
    for (auto& [id, rows] : levels) pack.levelConfigs.push_back(test::TextLevel(id, rows));
    configs.levelPacks.push_back(std::move(pack));
  }
  return configs;
}

// Several reasons for one level are joined without a separator, so size() counts failing levels
// and not failures. Look for a reason that may follow another with find; a comparison of the whole
// text also proves that the level failed for nothing else.
std::map<std::string, std::string> Reasons(const std::vector<LevelFailure>& failures) {
  std::map<std::string, std::string> out;
  for (const auto& f : failures) out[f.levelId] += f.reason;
  return out;
}

TEST_F(CatalogueCheckTest, DifficultyRulesFailTheLevelsThatBreakThem) {
  CatalogueCheck::DifficultyRules rules;
  rules.tolerance = 3;  // the probed 6x6 grades 14, the heart 9, the 10x10 squares 12
  rules.teachingLevels = 2;
  rules.teachingMaxSide = 5;
  // The first pack teaches: its second level needs a probe and is wider than five cells. The second
  // pack falls from a probed level back to an easy one; the third needs a guess.
  const auto configs = Packs({{{"heart", kHeart}, {"probe", kProbe}},
                              {{"probe-2", kProbe}, {"heart-2", kHeart}, {"big", kBig}},
                              {{"guess", kGuess}, {"heart-3", kHeart}}});
  // heart-2 grades 9 after 14, a fall of 5 where 3 is allowed. big grades 12, only 2 below
  // probe-2, so it keeps the order and fails solely as the final level.
  const auto reasons = Reasons(CatalogueCheck::CheckDifficulty(configs, rules));
  EXPECT_EQ(reasons.count("heart"), 0u);
  ASSERT_EQ(reasons.count("probe"), 1u);
  EXPECT_NE(reasons.at("probe").find("a teaching level must be solvable line by line"), std::string::npos);
  EXPECT_NE(reasons.at("probe").find("a teaching level is at most 5 cells a side"), std::string::npos);
  EXPECT_EQ(reasons.count("probe-2"), 0u);  // only the first pack teaches
  ASSERT_EQ(reasons.count("heart-2"), 1u);
  EXPECT_EQ(reasons.at("heart-2").rfind("out of difficulty order: ", 0), 0u) << reasons.at("heart-2");
  EXPECT_NE(reasons.at("heart-2").find("after probe-2"), std::string::npos);
  // The second pack ends with the 10x10 squares (12), easier than the probed level (14) it follows.
  ASSERT_EQ(reasons.count("big"), 1u);
  EXPECT_EQ(reasons.at("big"), "the pack's final level is not its hardest: 12, probe-2 grades 14");
  ASSERT_EQ(reasons.count("guess"), 1u);
  EXPECT_EQ(reasons.at("guess"), "needs search: 4 cells stay open after line passes and probes");
  EXPECT_EQ(reasons.count("heart-3"), 0u);  // a level that needs search sets no bar for the rest
  EXPECT_EQ(reasons.size(), 4u);

  // A tolerance as wide as the fall lets the second pack pass; a pack may carry its own.
  rules.packTolerance["pack2"] = 1000;
  // The final-level rule takes no notice of the tolerance: big failed it above by 2 with 3
  // allowed. It has to be switched off separately for big to pass.
  rules.finalIsHardest = false;
  const auto relaxed = Reasons(CatalogueCheck::CheckDifficulty(configs, rules));
  EXPECT_EQ(relaxed.count("heart-2"), 0u);
  EXPECT_EQ(relaxed.count("big"), 0u);
}

TEST_F(CatalogueCheckTest, EveryOrdinaryPackNeedsLevelsThatNeedReasoning) {
  CatalogueCheck::DifficultyRules rules;
  rules.reasoningLevels = 2;
  // This and the next two settings put the order, final-level and teaching rules out of play, so
  // that apart from the guess a failure can only come from the reasoning count.
  rules.tolerance = 1000;
  rules.finalIsHardest = false;
  rules.teachingLevels = 0;
  // The first pack has two probed levels; the second only one, reported on its final level; a level
  // that needs a guess is no reasoning a player can do. The inactive pack and the chains are exempt.
  auto configs = Packs({{{"heart", kHeart}, {"probe", kProbe}, {"probe-b", kProbe}},
                        {{"probe-2", kProbe}, {"guess", kGuess}, {"heart-2", kHeart}}});
  configs.inactivePack.levelConfigs.push_back(test::TextLevel("extra", kHeart));
  LevelEvoPack evo;
  evo.id = "evo";
  evo.levelConfigs.push_back({"evo-a", "A", {test::TextLevel("evo-a-1", kHeart)}});
  configs.levelEvoPacks.push_back(evo);
  auto reasons = Reasons(CatalogueCheck::CheckDifficulty(configs, rules));
  EXPECT_EQ(reasons.count("probe-b"), 0u);
  ASSERT_EQ(reasons.count("heart-2"), 1u);
  EXPECT_EQ(reasons.at("heart-2"),
            "the pack has 1 levels that need reasoning beyond single lines (probes), at least 2 wanted");
  EXPECT_EQ(reasons.size(), 2u);  // and the guess
  // A minimum of 0 switches the rule off, even for a pack that has just failed it.
  rules.reasoningLevels = 0;
  reasons = Reasons(CatalogueCheck::CheckDifficulty(configs, rules));
  EXPECT_EQ(reasons.count("heart-2"), 0u);
}

TEST_F(CatalogueCheckTest, TeachingRunsAndEvolutionChains) {
  CatalogueCheck::DifficultyRules rules;
  // The heart's top row, .#.#., has two runs, one more than allowed. teachingLevels keeps its
  // default here, so the test relies on that default covering at least the first level.
  rules.teachingMaxRuns = 1;
  auto configs = Packs({{{"heart", kHeart}}});
  EXPECT_NE(
      Reasons(CatalogueCheck::CheckDifficulty(configs, rules))["heart"].find("at most 1 runs in a clue, this one 2"),
      std::string::npos);
  // Each evolution chain must rise on its own: a new chain starts from scratch.
  LevelEvoPack evo;
  evo.id = "evo";
  evo.levelConfigs.push_back({"evo-a", "A", {test::TextLevel("evo-a-1", kProbe), test::TextLevel("evo-a-2", kHeart)}});
  evo.levelConfigs.push_back({"evo-b", "B", {test::TextLevel("evo-b-1", kHeart), test::TextLevel("evo-b-2", kProbe)}});
  configs = Packs({});
  configs.levelEvoPacks.push_back(evo);
  rules.tolerance = 2;
  // evo-a falls from 14 to 9, more than the 2 allowed. evo-b starts at 9 right after it, so a bar
  // carried over from one chain to the next would fail evo-b-1 as well and the size below would be
  // 2.
  const auto reasons = Reasons(CatalogueCheck::CheckDifficulty(configs, rules));
  EXPECT_EQ(reasons.count("evo-a-2"), 1u);
  EXPECT_EQ(reasons.size(), 1u);
}

// Every character is half the font size wide, every line one font size tall: the sums are easy.
class HalfEmMeasure : public CatalogueCheck::TextMeasure {
 public:
  // Counts bytes, which for the ASCII texts used here are characters, and ignores bold. At font
  // size 10, 20 characters are 20 * 10 / 2 = 100 wide, exactly the limit the content test sets for
  // names and titles.
  float Width(const std::string& text, float fontSize, bool) override {
    return static_cast<float>(text.size()) * fontSize / 2;
  }
  // Rounds up to whole lines and takes no account of word breaks. For 41 characters at size 10 and
  // width 100 the text is 205 wide, (205 + 99) / 100 is cut to 3 lines, and the height is 30.
  // Empty text gives 0 lines and height 0.
  float Height(const std::string& text, float fontSize, bool bold, float width, float) override {
    const int lines = static_cast<int>((Width(text, fontSize, bold) + width - 1) / width);
    return static_cast<float>(lines) * fontSize;
  }
};

// Makes a level meant to pass the content rules unless the caller spoils one part. An empty title
// is replaced by one built from the id, because a title used twice is a failure in itself, while
// names may repeat. The id is copied and not moved, since the title still needs it.
LevelConfigPtr FactLevel(std::string id, const std::vector<std::string>& rows, std::string name = "Thing",
                         std::string title = "", std::string desc = "True and short.") {
  auto level = std::make_shared<LevelConfig>();
  level->id = id;
  level->spr = test::TextPicturePtr(rows, id);
  level->name = std::move(name);
  level->factTitle = title.empty() ? "About " + id : std::move(title);
  level->factDesc = std::move(desc);
  return level;
}

TEST_F(CatalogueCheckTest, ContentRulesFailTheLevelsThatBreakThem) {
  CatalogueCheck::ContentRules rules;
  rules.name = {100, 0, 10, true};  // 20 characters
  rules.factTitle = {100, 0, 10, true};
  rules.factDesc = {100, 20, 10};  // two lines of 20 characters
  // The share of filled cells decides the next two: 9 of 9 is 100 % and 1 of 25 is 4 %. The heart
  // fills 16 of 25, or 64 %, within the 20 % to 85 % allowed.
  const std::vector<std::string> kFull = {"###", "###", "###"};
  const std::vector<std::string> kDot = {".....", ".....", "..#..", ".....", "....."};
  // The 10 outline cells in the expected reason match the filled cells that have the board's edge
  // or an empty cell beside, above or below them: 3, 2, 2, 2 and 1 from the top row down.
  const std::vector<std::string> kWhite = {".www.", "wwwww", "wwwww", ".www.", "..w.."};
  // The same shape with a dark outline: near-white cells inside it do no harm.
  const std::vector<std::string> kWhiteWithEdge = {".###.", "#www#", "#www#", ".#w#.", "..#.."};
  struct Case {
    const char* id;
    LevelConfigPtr level;
    const char* reason;  // the start of the reason, or empty when the level passes
  };
  // One character more than the two allowed lines hold, so the text needs a third.
  const auto longFact = FactLevel("long-fact", kHeart, "Thing", "", std::string(41, 'x'));
  // heart has to come before same-title, which repeats the default title "About heart": the later
  // of two levels sharing a title is the one reported.
  const std::vector<Case> cases = {
      {"heart", FactLevel("heart", kHeart), ""},
      {"full", FactLevel("full", kFull), "fills 100 % of its cells, outside 20 % to 85 %"},
      {"dot", FactLevel("dot", kDot), "fills 4 % of its cells"},
      {"white", FactLevel("white", kWhite), "vanishes on the result paper: 10 of its 10 outline cells are near-white"},
      {"white-edge", FactLevel("white-edge", kWhiteWithEdge), ""},
      {"long-name", FactLevel("long-name", kHeart, std::string(21, 'n')), "the name \"nnnnn"},
      {"long-title", FactLevel("long-title", kHeart, "Thing", std::string(21, 't')), "the fact title \"ttt"},
      {"long-fact", longFact, "the fact needs 30 of 20 units at full size"},
      {"same-title", FactLevel("same-title", kHeart, "Thing", "About heart"),
       "the fact title \"About heart\" is used by heart already"},
  };
  GameLevelConfigs configs;
  LevelPack pack;
  pack.id = "topic";
  for (const auto& c : cases) pack.levelConfigs.push_back(c.level);
  configs.levelPacks.push_back(pack);

  // The invention collection: "year/Name" in historical order; only the shown part must fit.
  LevelPack timeline;
  timeline.id = LevelPack::kInventionPackId;
  // A year is compared with the last readable one, not with the highest so far. phone at 1876
  // fails after web at 1989 but still becomes the new mark, so plane at 1903 passes. The three
  // badly named levels in between leave the mark alone.
  timeline.levelConfigs = {
      FactLevel("press", kHeart, "1440/Printing Press"), FactLevel("web", kHeart, "1989/World Wide Web"),
      FactLevel("phone", kHeart, "1876/Telephone"),      FactLevel("radio", kHeart, "Radio"),
      FactLevel("tv", kHeart, "19x6/Television"),        FactLevel("car", kHeart, "1886/Motor Car/Benz"),
      FactLevel("plane", kHeart, "1903/Aeroplane")};
  configs.levelPacks.push_back(timeline);

  HalfEmMeasure measure;
  const auto reasons = Reasons(CatalogueCheck::CheckContent(configs, rules, measure));
  for (const auto& c : cases) {
    if (*c.reason == 0) {
      EXPECT_EQ(reasons.count(c.id), 0u) << c.id << ": " << (reasons.count(c.id) ? reasons.at(c.id) : "");
    } else {
      ASSERT_EQ(reasons.count(c.id), 1u) << c.id;
      EXPECT_EQ(reasons.at(c.id).rfind(c.reason, 0), 0u) << c.id << ": " << reasons.at(c.id);
    }
  }
  EXPECT_EQ(reasons.count("press"), 0u);
  EXPECT_EQ(reasons.count("web"), 0u);
  ASSERT_EQ(reasons.count("phone"), 1u);
  EXPECT_EQ(reasons.at("phone"), "out of historical order: 1876 after web (1989)");
  // Three ways to miss the pattern: no slash at all, a letter inside the year, and a second slash.
  for (const char* id : {"radio", "tv", "car"}) {
    ASSERT_EQ(reasons.count(id), 1u) << id;
    EXPECT_EQ(reasons.at(id), "an invention is named \"year/Name\", e.g. \"1876/Telephone\"") << id;
  }
  EXPECT_EQ(reasons.count("plane"), 0u);  // 1903 after 1876: in order again
  // Seven levels of the topic pack plus phone, radio, tv and car. A larger number means that a
  // rule caught a level it should leave alone.
  EXPECT_EQ(reasons.size(), 11u);

  // Years only order the invention collection.
  configs.levelPacks.pop_back();
  // Under another id the same levels form an ordinary pack, so neither the year pattern nor the
  // order applies and only the seven topic failures remain. The longest names have 19 characters,
  // so even in full they fit the 20 allowed.
  timeline.id = "history";
  configs.levelPacks.push_back(timeline);
  EXPECT_EQ(Reasons(CatalogueCheck::CheckContent(configs, rules, measure)).size(), 7u);
}

TEST_F(CatalogueCheckTest, EvolutionChainsTellAShortStoryThatGrows) {
  struct Case {
    const char* chain;
    // Pointers to the picture constants above, which outlive the test; one picture may serve as
    // several steps.
    std::vector<const std::vector<std::string>*> steps;
    const char* failing;  // the level reported, or nullptr
    const char* reason;
  };
  // The boards are 5, 6 and 10 cells a side. evo-keeps shows that a step may repeat the size
  // before it, and only a smaller board fails. The step counts try both ends of the range, 3 and
  // 5, and the first values outside it, 2 and 6. Failures of a whole chain are reported on its
  // first step.
  const std::vector<Case> cases = {
      {"evo-grows", {&kHeart, &kProbe, &kBig}, nullptr, ""},
      {"evo-keeps", {&kHeart, &kHeart, &kProbe, &kProbe, &kBig}, nullptr, ""},
      {"tree", {&kHeart, &kProbe, &kBig}, "tree-1", "the chain id \"tree\" does not begin with \"evo-\""},
      {"evo-short", {&kHeart, &kProbe}, "evo-short-1", "the chain evo-short has 2 steps, 3 to 5 wanted"},
      {"evo-long",
       {&kHeart, &kHeart, &kHeart, &kProbe, &kProbe, &kBig},
       "evo-long-1",
       "the chain evo-long has 6 steps"},
      {"evo-shrinks",
       {&kHeart, &kBig, &kProbe},
       "evo-shrinks-3",
       "a smaller board than the step before it: 6x6 after evo-shrinks-2 at 10x10"},
  };
  LevelEvoPack evo;
  evo.id = "evo";
  for (const auto& c : cases) {
    LevelEvoConfig chain{c.chain, c.chain, {}};
    for (std::size_t i = 0; i < c.steps.size(); ++i) {
      // Steps are numbered from 1 to match the table, so the 6x6 that follows the 10x10 in
      // evo-shrinks is evo-shrinks-3.
      chain.levelConfigs.push_back(test::TextLevel(std::string(c.chain) + "-" + std::to_string(i + 1), *c.steps[i]));
    }
    evo.levelConfigs.push_back(std::move(chain));
  }
  auto configs = Packs({});
  configs.levelEvoPacks.push_back(evo);
  HalfEmMeasure measure;
  // The tolerance stays at its default, which must allow a fall of at least 2, because evo-grows
  // goes from 14 to 12 at its last step.
  CatalogueCheck::DifficultyRules rules;
  rules.chainMinSteps = 3;
  rules.chainMaxSteps = 5;
  // The chain prefix and shrinking boards are reported by CheckContent and the step counts by
  // CheckDifficulty, so both lists are pooled before the look-up.
  auto failures = CatalogueCheck::CheckContent(configs, CatalogueCheck::ContentRules{}, measure);
  for (auto& f : CatalogueCheck::CheckDifficulty(configs, rules)) failures.push_back(std::move(f));
  const auto reasons = Reasons(failures);
  std::size_t failing = 0;
  for (const auto& c : cases) {
    if (!c.failing) continue;
    ++failing;
    ASSERT_EQ(reasons.count(c.failing), 1u) << c.chain;
    EXPECT_EQ(reasons.at(c.failing).rfind(c.reason, 0), 0u) << c.chain << ": " << reasons.at(c.failing);
  }
  EXPECT_EQ(reasons.size(), failing);
  // Without bounds in the catalogue the step count goes unchecked.
  EXPECT_TRUE(CatalogueCheck::CheckDifficulty(configs, CatalogueCheck::DifficultyRules{}).empty());
}

TEST_F(CatalogueCheckTest, EstimatedMeasureWrapsAtSpaces) {
  CatalogueCheck::EstimatedTextMeasure measure;
  EXPECT_GT(measure.Width("Steam Locomotive", 64, true), measure.Width("Steam Locomotive", 64, false));
  // The height of a single word serves as the unit for the line counts below, so no fixed figure
  // is needed.
  const float line = measure.Height("word", 40, false, 920, 1);
  EXPECT_GT(line, 0);
  // Words that fit on one line at this width wrap onto two at half of it.
  const std::string text = "a few words that make one line";
  const float width = measure.Width(text, 40, false);
  EXPECT_EQ(measure.Height(text, 40, false, width + 1, 1), line);
  // Half the width alone could force a third line, since a word that does not fit moves down
  // whole. The extra 30 units leave room for that.
  EXPECT_EQ(measure.Height(text, 40, false, width / 2 + 30, 1), 2 * line);
  EXPECT_EQ(measure.Height("", 40, false, 920, 1), 0);
}

TEST_F(CatalogueCheckTest, ReadsTheDesignersRules) {
  // Three pack entries must be passed over without stopping the read: one without a tolerance, a
  // bare number where an object belongs, and a tolerance given as text. Only timeline ends up in
  // packTolerance.
  const auto rules = CatalogueCheck::ReadDifficultyRules(nlohmann::json::parse(R"({
    "difficulty": {"tolerance": 7, "teachingLevels": 4, "teachingMaxSide": 15, "teachingMaxRuns": 3,
                   "reasoningLevels": 3, "chainMinSteps": 3, "chainMaxSteps": 5},
    "levelPacks": [{"id": "timeline", "difficultyTolerance": 40}, {"id": "plain"}, 5],
    "levelEvoPacks": [{"id": "evo", "difficultyTolerance": "wide"}]
  })"));
  EXPECT_EQ(rules.tolerance, 7);
  EXPECT_EQ(rules.teachingLevels, 4);
  EXPECT_EQ(rules.teachingMaxSide, 15);
  EXPECT_EQ(rules.teachingMaxRuns, 3);
  EXPECT_EQ(rules.reasoningLevels, 3);
  EXPECT_EQ(rules.chainMinSteps, 3);
  EXPECT_EQ(rules.chainMaxSteps, 5);
  EXPECT_EQ(rules.packTolerance, (std::map<std::string, int>{{"timeline", 40}}));
  // Missing or malformed settings keep the defaults.
  const CatalogueCheck::DifficultyRules defaults;
  const auto fallback =
      CatalogueCheck::ReadDifficultyRules(nlohmann::json::parse(R"({"difficulty": {"tolerance": "x"}})"));
  EXPECT_EQ(fallback.tolerance, defaults.tolerance);
  // nullptr becomes a JSON null, so even a document that is not an object yields the defaults.
  EXPECT_EQ(CatalogueCheck::ReadDifficultyRules(nullptr).teachingLevels, defaults.teachingLevels);
}

}  // namespace
}  // namespace game
