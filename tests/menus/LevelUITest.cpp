/*
 * Builds a level tile and an evolution-chain row under a bare canvas and reads back the nodes,
 * texts, scales and flags that Setup leaves on them. No menu, records or catalogue is involved:
 * solved and unlocked states go in as Setup arguments. Both widgets are set up more than once,
 * since a later Setup has to undo what the earlier one showed. The tap on the tile is the one step
 * that goes through the app's input.
 */
#include "menus/LevelUI.h"

#include <gtest/gtest.h>

#include <memory>

#include "base/Log.h"
#include "engine/Application.h"
#include "engine/Canvas.h"
#include "engine/CanvasGroup.h"
#include "engine/Image.h"
#include "engine/Node.h"
#include "engine/ui/Button.h"
#include "engine/ui/Text.h"

namespace game {
namespace {

// The picture is one flat colour with exactly w * h pixels. Its width and height are the only size
// given to the level, so a tile's "15x10" has to come from them.
LevelConfigPtr Level(const std::string& id, int w, int h, const std::string& name) {
  auto pic = std::make_shared<platform::Picture>();
  pic->name = id;
  pic->width = w;
  pic->height = h;
  pic->pixels.assign(static_cast<std::size_t>(w * h), platform::Rgba{0.2f, 0.4f, 0.6f, 1});
  auto level = std::make_shared<LevelConfig>();
  level->id = id;
  level->name = name;
  level->spr = pic;
  return level;
}

class LevelUITest : public ::testing::Test {
 protected:
  void SetUp() override {
    base::Log::SetStderr(false);
    app.Start();
    root = engine::Node::Create("root");
    root->AddComponent<engine::Canvas>();
  }
  engine::HeadlessApp app{540, 960};
  engine::Node* root = nullptr;
};

TEST_F(LevelUITest, TileShowsPictureOnceSolvedAndTheSizeBefore) {
  LevelUI* tile = LevelUI::Create(root, {300, 300});
  LevelConfigPtr picked;
  const auto level = Level("cat", 15, 10, "Cat");
  tile->Setup(
      level, false, [&](LevelConfigPtr l) { picked = l; }, true);
  EXPECT_EQ(tile->Node()->Name(), "cat");
  EXPECT_FALSE(tile->imageLevel->Node()->ActiveSelf());
  EXPECT_TRUE(tile->imageUnsolved->ActiveSelf());
  EXPECT_EQ(tile->textName->GetText(), "15x10");
  tile->Setup(
      level, true, [&](LevelConfigPtr l) { picked = l; }, true);
  EXPECT_TRUE(tile->imageLevel->Node()->ActiveSelf());
  EXPECT_FALSE(tile->imageUnsolved->ActiveSelf());
  EXPECT_EQ(tile->textName->GetText(), "Cat");
  // The picture keeps its aspect: 15 x 10 is wider than high.
  const auto size = tile->imageLevel->Node()->Rect().sizeDelta;
  EXPECT_NEAR(size.x / size.y, 1.5f, 1e-3f);
  // The last argument false leaves the name text empty, even for a solved level.
  tile->Setup(level, true, nullptr, false);
  EXPECT_EQ(tile->textName->GetText(), "");
  // The call before passed a null callback, so the handler has to be given again for the tap below
  // to reach picked.
  tile->Setup(
      level, true, [&](LevelConfigPtr l) { picked = l; }, true);
  app.Step();
  app.Tap(engine::HeadlessApp::ScreenCenterOf(tile->Node()));
  EXPECT_EQ(picked, level);
}

TEST_F(LevelUITest, ChainRowLocksDimsAndNamesTheChainOnlyWhenDone) {
  LevelEvoUI* row = LevelEvoUI::Create(root, {1000, 320});
  LevelEvoConfig chain;
  chain.id = "evo-hen";
  chain.name = "Hen";
  for (int i = 1; i <= 4; ++i) chain.levelConfigs.push_back(Level("evo-hen-" + std::to_string(i), 10, 10, "Hen"));
  // evo-hen-4 has no entry here, and the row is expected to show a level without an entry as
  // locked.
  std::unordered_map<std::string, LevelEvoType> types{{"evo-hen-1", LevelEvoType::Completed},
                                                      {"evo-hen-2", LevelEvoType::Completed},
                                                      {"evo-hen-3", LevelEvoType::Unlocked}};
  row->Setup(chain, types, nullptr);
  ASSERT_EQ(row->levelUIs.size(), static_cast<std::size_t>(LevelEvoUI::kTiles));
  struct Expect {
    bool active, interactable, picture;
    float alpha;
  };
  // The loop below indexes this by tile, so it needs at least kTiles entries. The chain has four
  // levels, so the fifth tile is expected to be switched off.
  const Expect expected[] = {{true, true, true, 1},
                             {true, true, true, 1},
                             {true, true, false, 1},
                             {true, false, false, 0.8f},
                             {false, false, false, 0}};
  for (int i = 0; i < LevelEvoUI::kTiles; ++i) {
    SCOPED_TRACE(i);
    LevelUI* tile = row->levelUIs[i];
    EXPECT_EQ(tile->Node()->ActiveSelf(), expected[i].active);
    if (!expected[i].active) continue;
    EXPECT_EQ(tile->button->Interactable(), expected[i].interactable);
    EXPECT_EQ(tile->imageLevel->Node()->ActiveSelf(), expected[i].picture);
    EXPECT_FLOAT_EQ(tile->canvasGroup->alpha, expected[i].alpha);
    // A locked tile says so with its lock badge; the others carry none.
    EXPECT_EQ(row->locks[i]->ActiveSelf(), !expected[i].interactable);
  }
  // Four tiles fit the row's width, not kTiles' worth of it, and none reaches past the row.
  const auto& last = row->levelUIs[3]->Node()->Rect();
  // 320 * 0.62 = 198.4 is the tile's width before scaling. Its centre plus half the scaled width
  // must stay within 500, half of the 1000-wide row.
  EXPECT_LE(last.anchoredPosition.x + 320 * 0.62f * last.localScale.x / 2, 500.0f);
  // With five tiles the bound is 1000 / 5 * 0.86 = 172, so the scale has to be above about 0.87.
  EXPECT_GT(last.localScale.x * 320 * 0.62f, 1000.0f / LevelEvoUI::kTiles * 0.86f);
  // Connectors light up after completed levels only, and never past the chain's end.
  EXPECT_TRUE(row->lines[0]->Node()->ActiveSelf());
  EXPECT_TRUE(row->lines[1]->Node()->ActiveSelf());
  EXPECT_FALSE(row->lines[2]->Node()->ActiveSelf());
  EXPECT_FALSE(row->lines[3]->Node()->ActiveSelf());
  EXPECT_EQ(row->textName->GetText(), "???");
  for (auto& level : chain.levelConfigs) types[level->id] = LevelEvoType::Completed;
  row->Setup(chain, types, nullptr);
  EXPECT_EQ(row->textName->GetText(), "Hen");
}

}  // namespace
}  // namespace game
