/*
 * Tests the loading of a catalogue folder: packs with their images and table text, the registry of
 * pictures, the list of problems, colour parsing and text reading. Load returns nothing when
 * catalogue.json itself is absent or unusable; with lesser gaps it carries on and adds them to the
 * caller's list. Level tables stay raw CSV text until LevelTables::LoadAll has run, so look-ups by
 * level id come after that call.
 */
#include "puzzle/CatalogueLoader.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <unistd.h>
#include <fstream>
#include <set>

#include "base/Log.h"
#include "puzzle/LevelTables.h"

namespace game {
namespace {

namespace fs = std::filesystem;

const fs::path kFixtures = fs::path(TESSEL_SOURCE_DIR) / "tests/puzzle/fixtures";

// Keeps expected load errors off stderr. LogCapture still counts them, so the log checks do not
// depend on this switch.
class CatalogueLoaderTest : public ::testing::Test {
 protected:
  void SetUp() override { base::Log::SetStderr(false); }
  void TearDown() override { base::Log::SetStderr(true); }
};

TEST_F(CatalogueLoaderTest, ReadsPacksImagesTablesAndTheRegistry) {
  std::vector<std::string> problems;
  auto configs = CatalogueLoader::Load(kFixtures / "good", &problems);
  ASSERT_TRUE(configs);
  EXPECT_TRUE(problems.empty());
  ASSERT_EQ(configs->levelPacks.size(), 2u);
  const LevelPack& basics = configs->levelPacks[0];
  EXPECT_EQ(basics.id, "basics");
  EXPECT_EQ(basics.name, "Basics");
  ASSERT_TRUE(basics.spriteIcon && basics.spriteRotate && basics.titleFx);
  EXPECT_EQ(basics.spriteIcon.Decode()->width, 2);  // read when asked for
  EXPECT_FLOAT_EQ(basics.titleColor.r, 1.f);
  EXPECT_FLOAT_EQ(basics.titleColor.g, 128 / 255.f);
  EXPECT_FLOAT_EQ(basics.titleColor.a, 204 / 255.f);
  EXPECT_NE(basics.levelCSV.find("heart,heart"), std::string::npos);
  EXPECT_TRUE(basics.levelConfigs.empty());  // the tables are read by the loading job
  EXPECT_EQ(configs->levelPacks[1].id, "invention");
  EXPECT_EQ(configs->inactivePack.id, "inactive");
  EXPECT_FALSE(configs->inactivePack.spriteIcon);  // no path, no image, no problem
  ASSERT_EQ(configs->levelEvoPacks.size(), 1u);
  EXPECT_TRUE(configs->levelEvoPacks[0].title);

  // Every PNG of the pictures folder, named by file name, in name order.
  std::vector<std::string> names;
  for (const auto& sprite : configs->assetRefs.sprites) names.push_back(sprite->name);
  EXPECT_EQ(names, (std::vector<std::string>{"chick", "egg", "fish", "four-leaf", "heart", "lamp"}));
  // The catalogue's own records and look-ups once loaded.
  LevelTables::LoadAll(*configs);
  auto heart = configs->GetLevelConfig("heart");
  ASSERT_TRUE(heart && heart->spr);
  // The comma here and the quotes in the next text survive only if quoted cells are split and
  // undoubled correctly.
  EXPECT_EQ(heart->name, "Heart, red");
  EXPECT_EQ(heart->factDesc, "A \"heart\" shape is older than writing.");
  // A step inside a chain is traced to the evolution pack that holds the chain.
  EXPECT_EQ(configs->GetLevelPackId("evo-bird-2"), "evolution");
  EXPECT_EQ(configs->GetLevelConfig("four-leaf")->Size(), 5);
}

TEST_F(CatalogueLoaderTest, ProblemsAreListedAndLoadingGoesOn) {
  std::vector<std::string> problems;
  base::LogCapture log;
  auto configs = CatalogueLoader::Load(kFixtures / "bad", &problems);
  ASSERT_TRUE(configs);
  // Compared as a set, so the order in which problems are found does not matter.
  const std::set<std::string> got(problems.begin(), problems.end());
  EXPECT_EQ(got, (std::set<std::string>{
                     "pack broken: can not read spriteIcon 'packs/missing-icon.png'",
                     "pack broken: bad titleColor 'orange'",
                     "pack lost: can not read levelCSV 'packs/no-such-table.csv'",
                 }));
  EXPECT_GE(log.Count("[Catalogue]", base::LogLevel::Error), 3);
  EXPECT_EQ(configs->levelPacks.size(), 2u);
  // A pack whose table can not be read stays in the list with empty table text.
  EXPECT_TRUE(configs->levelPacks[1].levelCSV.empty());
}

TEST_F(CatalogueLoaderTest, MissingOrMalformedCatalogueGivesNothing) {
  // The process id keeps test processes running side by side out of each other's folder.
  const fs::path dir = fs::temp_directory_path() / ("tessel-catalogue-" + std::to_string(::getpid()));
  fs::create_directories(dir);
  std::vector<std::string> problems;
  EXPECT_FALSE(CatalogueLoader::Load(dir, &problems));
  // The stream is a temporary that closes at the end of the statement, so the text is written out
  // before Load opens the file.
  std::ofstream(dir / "catalogue.json") << "{ not json";
  EXPECT_FALSE(CatalogueLoader::Load(dir, &problems));
  std::ofstream(dir / "catalogue.json") << "[1, 2]";
  EXPECT_FALSE(CatalogueLoader::Load(dir, &problems));
  // One problem for each failed load: no file, text that is not JSON, and JSON that is an array
  // instead of an object.
  EXPECT_EQ(problems.size(), 3u);
  // An object without packs loads as an empty catalogue, with the gaps reported.
  std::ofstream(dir / "catalogue.json") << "{\"levelPacks\": [{\"id\": 5}], \"pictures\": \"none\"}";
  // Load adds to the list and does not empty it, so the three earlier problems have to go before
  // the check below means anything.
  problems.clear();
  auto configs = CatalogueLoader::Load(dir, &problems);
  ASSERT_TRUE(configs);
  EXPECT_EQ(configs->levelPacks.size(), 1u);
  // An id of the wrong type reads as empty, and the pack is still kept.
  EXPECT_EQ(configs->levelPacks[0].id, "");
  EXPECT_FALSE(problems.empty());
  fs::remove_all(dir);
}

TEST_F(CatalogueLoaderTest, ParsesHexColours) {
  struct Case {
    const char* text;
    std::optional<engine::Color> color;
  };
  // Eight digits end in the alpha, where 80 is 128 of 255, and six digits mean opaque. A missing
  // #, any other length tried here or a digit beyond F gives no colour.
  const Case cases[] = {
      {"#FF000080", engine::Color(1, 0, 0, 128 / 255.f)},
      {"#00ff00", engine::Color(0, 1, 0, 1)},
      {"#000000FF", engine::Color(0, 0, 0, 1)},
      {"FF0000FF", std::nullopt},
      {"#FF00", std::nullopt},
      {"#GG0000FF", std::nullopt},
      {"", std::nullopt},
  };
  for (const auto& c : cases) {
    const auto got = CatalogueLoader::ParseColor(c.text);
    // Has to stop the test on a mismatch, because the lines below read c.color, which may hold no
    // value.
    ASSERT_EQ(got.has_value(), c.color.has_value()) << c.text;
    if (!got) continue;
    EXPECT_FLOAT_EQ(got->r, c.color->r) << c.text;
    EXPECT_FLOAT_EQ(got->g, c.color->g) << c.text;
    EXPECT_FLOAT_EQ(got->b, c.color->b) << c.text;
    EXPECT_FLOAT_EQ(got->a, c.color->a) << c.text;
  }
}

TEST_F(CatalogueLoaderTest, ReadTextDropsTheByteOrderMark) {
  const fs::path file = fs::temp_directory_path() / ("tessel-bom-" + std::to_string(::getpid()) + ".csv");
  // Left in place, the three bytes of the mark would become part of the first column's name, and
  // id would no longer be recognised.
  std::ofstream(file, std::ios::binary) << "\xEF\xBB\xBFid,name\n";
  EXPECT_EQ(CatalogueLoader::ReadText(file), "id,name\n");
  fs::remove(file);
  EXPECT_FALSE(CatalogueLoader::ReadText(file));
}

}  // namespace
}  // namespace game
