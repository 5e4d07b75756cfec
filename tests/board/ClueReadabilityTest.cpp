// Clues a player can read at a board's opening view on a 540 × 960 phone: every clue number in view
// has digits at least 10 screen pixels tall (their ink, measured with the font's glyph boxes as laid
// out and drawn through the zoom), and no two numbers come within 2 pixels of each other. Every
// shipped level is opened on the shipped look settings.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "BuildInfo.h"
#include "base/Log.h"
#include "board/BoardUI.h"
#include "board/HintUI.h"
#include "board/VisualConfigs.h"
#include "board/VisualHelper.h"
#include "data/UserSettingData.h"
#include "engine/Application.h"
#include "engine/Canvas.h"
#include "engine/Node.h"
#include "engine/text/Font.h"
#include "engine/ui/Text.h"
#include "puzzle/CatalogueCheck.h"
#include "puzzle/CatalogueLoader.h"
#include "puzzle/LevelRuntimeData.h"
#include "puzzle/LevelTables.h"
#include "puzzle/UserGameData.h"

namespace game {
namespace {

namespace fs = std::filesystem;

constexpr float kMinDigitPixels = 10;
constexpr float kMinGapPixels = 2;

// The ink of one clue number on screen, in pixels (y up).
struct Ink {
  float x0 = 1e9f, y0 = 1e9f, x1 = -1e9f, y1 = -1e9f;
  float shortestDigit = 1e9f;
  std::string text;
};

// The glyph boxes of a number as laid out, taken through its node's transform to the screen.
Ink InkOf(const engine::ui::Text& text) {
  Ink ink;
  ink.text = text.GetText();
  const engine::RectTransform& rt = text.Node()->Rect();
  const engine::Rect local = rt.rect();
  for (const engine::text::LaidItem& item : text.Layout().items) {
    if (item.sprite >= 0 || item.pixelSize <= 0) continue;
    const engine::text::GlyphMetrics g =
        engine::text::FontLibrary::Default().Glyph(item.codepoint, item.bold, item.pixelSize);
    const float unitsPerPixel = item.size / static_cast<float>(item.pixelSize);
    // Layout positions run from the rectangle's top-left corner, y down; glyph boxes from the pen, y up.
    const engine::Vec2 a = rt.LocalToWorld(
        {local.xMin() + item.x + g.minX * unitsPerPixel, local.yMax() - item.baseline + g.minY * unitsPerPixel});
    const engine::Vec2 b = rt.LocalToWorld(
        {local.xMin() + item.x + g.maxX * unitsPerPixel, local.yMax() - item.baseline + g.maxY * unitsPerPixel});
    ink.x0 = std::min({ink.x0, a.x, b.x});
    ink.x1 = std::max({ink.x1, a.x, b.x});
    ink.y0 = std::min({ink.y0, a.y, b.y});
    ink.y1 = std::max({ink.y1, a.y, b.y});
    ink.shortestDigit = std::min(ink.shortestDigit, std::abs(b.y - a.y));
  }
  return ink;
}

// Distance between two boxes: 0 when they overlap.
float Gap(const Ink& a, const Ink& b) {
  const float dx = std::max({0.0f, b.x0 - a.x1, a.x0 - b.x1});
  const float dy = std::max({0.0f, b.y0 - a.y1, a.y0 - b.y1});
  return std::max(dx, dy);
}

class ClueReadabilityTest : public ::testing::Test {
 protected:
  void SetUp() override {
    base::Log::SetStderr(false);
    auto loaded = CatalogueLoader::Load(fs::path(TESSEL_SOURCE_DIR) / "assets");
    ASSERT_TRUE(loaded);
    LevelTables::LoadAll(*loaded);
    catalogue = std::move(*loaded);
    configs = VisualConfigs::Load(fs::path(TESSEL_SOURCE_DIR) / "assets/config/visual_configs.json");
  }
  void TearDown() override { base::Log::SetStderr(true); }

  // The numbers in view in one strip of a board as it opens; failures name the level.
  void CheckStrip(const std::string& id, const char* strip, const std::vector<HintUI*>& hints,
                  const engine::Rect& view) {
    std::vector<Ink> seen;
    for (HintUI* hint : hints) {
      for (int k = 0; k < hint->NumberCount(); ++k) {
        Ink ink = InkOf(*hint->Number(k));
        const engine::Vec2 centre{(ink.x0 + ink.x1) / 2, (ink.y0 + ink.y1) / 2};
        if (!view.Contains(centre)) continue;  // clipped by the strip: scrolled out of view
        seen.push_back(ink);
      }
    }
    EXPECT_FALSE(seen.empty()) << id << " " << strip << ": no clue number in view";
    float shortest = 1e9f, closest = 1e9f;
    std::string worst;
    for (std::size_t i = 0; i < seen.size(); ++i) {
      if (seen[i].shortestDigit < shortest) shortest = seen[i].shortestDigit;
      for (std::size_t j = i + 1; j < seen.size(); ++j) {
        const float gap = Gap(seen[i], seen[j]);
        if (gap < closest) {
          closest = gap;
          worst = seen[i].text + "|" + seen[j].text;
        }
      }
    }
    EXPECT_GE(shortest, kMinDigitPixels) << id << " " << strip << ": clue digits " << shortest << " px tall";
    EXPECT_GE(closest, kMinGapPixels) << id << " " << strip << ": numbers " << worst << " " << closest << " px apart";
    checked += static_cast<int>(seen.size());
  }

  GameLevelConfigs catalogue;
  VisualConfigs configs;
  int checked = 0;
};

TEST_F(ClueReadabilityTest, EveryShippedLevelOpensWithReadableSeparateCluesOnASmallPhone) {
  engine::HeadlessApp app(540, 960);
  VisualHelper helper(configs, ScreenMetrics::Full(540, 960));
  UserSettingData settings;
  engine::Node* root = engine::Node::Create("TestCanvas");
  root->AddComponent<engine::Canvas>();
  BoardUI::Services services;
  services.visualHelper = &helper;
  services.visualConfigs = &configs;
  services.settings = &settings;
  services.assetsDir = fs::path(TESSEL_SOURCE_DIR) / "assets";
  BoardUI* board = BoardUI::Create(root, services);

  int levels = 0, large = 0;
  CatalogueCheck::ForEachLevel(catalogue, [&](const LevelConfigPtr& config, const std::string&) {
    if (!config || !config->spr) return;
    LevelRuntimeData level(config);
    UserGameData game;
    game.levelId = config->id;
    game.cellStates.assign(level.size.y, std::vector<CellState>(level.size.x, CellState::Unfilled));
    helper.InitBoardSizes(level);
    board->Setup(level, game);
    app.Step(1);
    ++levels;
    if (level.size.x >= 25 || level.size.y >= 25 || level.size.x != level.size.y) ++large;
    std::vector<HintUI*> rows, columns;
    for (int y = 0; y < board->RowHintCount(); ++y) rows.push_back(board->GetRowHint(y));
    for (int x = 0; x < board->ColumnHintCount(); ++x) columns.push_back(board->GetColumnHint(x));
    const engine::Node* rowStrip = board->HHintContents()->Parent();
    const engine::Node* columnStrip = board->VHintContents()->Parent();
    CheckStrip(config->id, "rows", rows, rowStrip->Rect().WorldRect());
    CheckStrip(config->id, "columns", columns, columnStrip->Rect().WorldRect());
  });
  EXPECT_GT(levels, 150);
  EXPECT_GT(large, 40) << levels << " levels";
  EXPECT_GT(checked, 5000);
}

}  // namespace
}  // namespace game
