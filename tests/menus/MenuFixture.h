/*
 * Gives each menu test its own records folder, catalogue and running app, and takes them down
 * again. SetUp publishes the records and the catalogue through locators before a scene is loaded,
 * so screens can find them while being built. The locators are handed plain pointers to objects
 * the fixture owns, so TearDown unloads the scenes and resets the locators before the records go.
 * Derived fixtures call SetUp first and TearDown last.
 */
#pragma once
// A small catalogue and a live menu for the menu tests: records in a temporary data root, the
// catalogue in the locator, a headless app with an empty scene to build screens into.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "base/Locator.h"
#include "base/Log.h"
#include "core/Runner.h"
#include "data/DataSystem.h"
#include "records/UserInventoryData.h"
#include "data/UserSettingData.h"
#include "engine/Application.h"
#include "engine/Node.h"
#include "engine/Scene.h"
#include "puzzle/GameLevelConfigs.h"

namespace game::testing {

// An empty name falls back to the id, so a test can find the level by either. The picture is one
// flat colour of w * h pixels.
inline LevelConfigPtr MakeLevel(const std::string& id, int w = 5, int h = 5, const std::string& name = "") {
  auto pic = std::make_shared<platform::Picture>();
  pic->name = id;
  pic->width = w;
  pic->height = h;
  pic->pixels.assign(static_cast<std::size_t>(w * h), platform::Rgba{0.3f, 0.5f, 0.7f, 1});
  auto level = std::make_shared<LevelConfig>();
  level->id = id;
  level->name = name.empty() ? id : name;
  level->spr = pic;
  return level;
}

// Level ids count from 1: MakePack("small", 5) gives small-1 to small-5, which the tests use as
// node names.
inline LevelPack MakePack(const std::string& id, int count) {
  LevelPack pack;
  pack.id = id;
  pack.name = "Pack " + id;
  for (int i = 1; i <= count; ++i) pack.levelConfigs.push_back(MakeLevel(id + "-" + std::to_string(i)));
  return pack;
}

inline LevelEvoConfig MakeChain(const std::string& id, int count) {
  LevelEvoConfig chain;
  chain.id = id;
  chain.name = "Chain " + id;
  for (int i = 1; i <= count; ++i) chain.levelConfigs.push_back(MakeLevel(id + "-" + std::to_string(i)));
  return chain;
}

// "small" 5 levels, "big" 30, the invention collection 4 (names "year/name"), and an evolution topic
// "evo" with chains evo-a and evo-b of 3 levels each.
inline GameLevelConfigs FixtureCatalogue() {
  // The order of the packs and the ids are relied on by the tests' counts and node names, so a
  // change here means changing those as well.
  GameLevelConfigs c;
  c.levelPacks.push_back(MakePack("small", 5));
  c.levelPacks.push_back(MakePack("big", 30));
  LevelPack invention;
  invention.id = LevelPack::kInventionPackId;
  invention.name = "Inventions";
  const char* names[] = {"1608/Telescope", "1656/Pendulum Clock", "1800/Battery", "1876/Telephone"};
  for (int i = 0; i < 4; ++i)
    invention.levelConfigs.push_back(MakeLevel("inv-" + std::to_string(i + 1), 10, 10, names[i]));
  c.levelPacks.push_back(invention);
  LevelEvoPack evo;
  evo.id = "evo";
  evo.name = "Evolution";
  evo.levelConfigs.push_back(MakeChain("evo-a", 3));
  evo.levelConfigs.push_back(MakeChain("evo-b", 3));
  c.levelEvoPacks.push_back(evo);
  // Comes last, once the packs are in place, so that the caching sees the full catalogue.
  c.InitCaching();
  return c;
}

class MenuFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    base::Log::SetStderr(false);
    // The process id and the test's name keep tests that run at the same time apart. What a
    // crashed run may have left under the same name is removed before loading.
    root = std::filesystem::temp_directory_path() / ("tessel_menus_" + std::to_string(::getpid()) + "_" +
                                                     ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::remove_all(root);
    data = std::make_unique<DataSystem>(root);
    data->Load();
    base::Locator<DataSystem>::Set(data.get());
    levels = std::make_unique<GameLevelConfigs>(FixtureCatalogue());
    base::Locator<GameLevelConfigs>::Set(levels.get());
    app.Start();
    core::Runner::InitRunner();
    // Loads a scene with a single node called screen, which serves as a parent for widgets built
    // outside the menu scene.
    engine::SceneManager::Register("MenuTestScene", [] { engine::Node::Create("screen"); });
    engine::SceneManager::LoadImmediate("MenuTestScene");
  }
  // The order matters: scenes first, while their nodes can still reach the records, then the
  // locators, then the records, and the folder once nothing holds it open.
  void TearDown() override {
    engine::SceneManager::UnloadAll();
    base::Locator<GameLevelConfigs>::Reset();
    base::Locator<DataSystem>::Reset();
    data.reset();
    std::filesystem::remove_all(root);
  }

  // This and Settings return references into the live DataSystem, which end with data.reset() in
  // TearDown.
  UserInventoryData& Inventory() { return data->Get<UserInventoryData>(); }
  UserSettingData& Settings() { return data->Get<UserSettingData>(); }
  // Changes the record in memory and does not call Save; a test that needs the saved state or the
  // notification calls it itself.
  void Complete(std::initializer_list<const char*> ids) {
    for (const char* id : ids) Inventory().AddCompletedLevel(id);
  }

  // Members are destroyed in reverse order, so the app outlives the records and the catalogue.
  engine::HeadlessApp app{540, 960};
  std::filesystem::path root;
  std::unique_ptr<DataSystem> data;
  std::unique_ptr<GameLevelConfigs> levels;
};

}  // namespace game::testing
