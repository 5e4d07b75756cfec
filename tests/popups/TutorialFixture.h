/*
 * Sets up a small running game for tests: a headless app, records in a temporary folder, four
 * square levels, a scene with one canvas and the popup system. SetUp registers the data, levels
 * and tutorials with the locators before the popups are built, and TearDown takes them back while
 * the members are still alive. Tests change the player's state through the helpers, step the app
 * until popups are still, and read the records again through a second DataSystem to see what was
 * saved.
 */
#pragma once
// Shared by the tutorial, tips and daily reward tests: a headless app with the popup system holding
// the tips and daily reward popups, records in a throw-away data root, a catalogue of levels of the
// sizes the game has, and the tutorial list, all registered where the game finds them.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "base/Locator.h"
#include "base/Log.h"
#include "core/Runner.h"
#include "data/DataSystem.h"
#include "data/DataTestUtil.h"
#include "records/UserInventoryData.h"
#include "engine/Application.h"
#include "engine/Canvas.h"
#include "engine/Node.h"
#include "engine/Scene.h"
#include "popups/DailyRewardPopup.h"
#include "popups/PopupSystem.h"
#include "popups/PopupSystemJob.h"
#include "popups/TipsSelectionPopup.h"
#include "popups/TutorialConfigs.h"
#include "puzzle/GameLevelConfigs.h"
#include "puzzle/UserGameData.h"

namespace game::testing {

class TutorialFixture : public ::testing::Test {
 protected:
  explicit TutorialFixture(int width = 540, int height = 960) : app(width, height) {}

  void SetUp() override {
    // Keeps expected warnings out of the test output.
    base::Log::SetStderr(false);
    app.Start();
    core::Runner::InitRunner();
    data = std::make_unique<DataSystem>(root.Path());
    data->Load();
    base::Locator<DataSystem>::Set(data.get());
    LevelPack pack;
    pack.id = "test";
    // Gives level5, level10, level15 and level20, the ids that tests pass to Playing.
    for (int size : {5, 10, 15, 20}) pack.levelConfigs.push_back(Level("level" + std::to_string(size), size));
    levels.levelPacks.push_back(pack);
    // Must follow the adding of the pack, so that the cache covers its levels.
    levels.InitCaching();
    base::Locator<GameLevelConfigs>::Set(&levels);
    base::Locator<TutorialConfigs>::Set(&tutorials);
    engine::SceneManager::Register("TutorialTestScene", [] {
      auto* screen = engine::Node::Create("screen");
      screen->AddComponent<engine::Canvas>();
    });
    engine::SceneManager::LoadImmediate("TutorialTestScene");
    PopupSystemJob job(PopupConfig{}, {[](engine::Node* p) -> Popup* { return TipsSelectionPopup::Build(p); },
                                       [](engine::Node* p) -> Popup* { return DailyRewardPopup::Build(p); }});
    job.Start();
    // The job is a local that ends with SetUp; tests keep using the system through this pointer.
    system = job.System();
  }
  void TearDown() override {
    base::Locator<PopupSystem>::Reset();
    base::Locator<TutorialConfigs>::Reset();
    base::Locator<GameLevelConfigs>::Reset();
    base::Locator<DataSystem>::Reset();
    // The clock is global, so one set by a test would carry over into the next.
    core::DateTimeExt::SetClock(nullptr);
  }

  static LevelConfigPtr Level(const std::string& id, int size) {
    auto picture = std::make_shared<platform::Picture>();
    // A level's size comes from its picture, so a blank square one is enough.
    picture->width = picture->height = size;
    auto level = std::make_shared<LevelConfig>();
    level->id = id;
    level->spr = picture;
    return level;
  }

  UserInventoryData& Inventory() { return data->Get<UserInventoryData>(); }
  // What a fresh start would read from the inventory's file.
  struct Saved {
    int hint = 0, lastReceiveDailyReward = 0, dailyRewardDay = 0;
    std::vector<std::string> shownTutorialIds;
  };
  // Copies the values out, since the second DataSystem ends here.
  Saved Reloaded() {
    DataSystem again(root.Path());
    again.Load();
    const auto& r = again.Get<UserInventoryData>();
    return {r.hint, r.lastReceiveDailyReward, r.dailyRewardDay, r.shownTutorialIds};
  }
  void Playing(const std::string& levelId) { data->Get<UserGameData>().levelId = levelId; }
  void Complete(int count) {
    // Ids start at done0 on each call, so a second call repeats earlier ids.
    for (int i = 0; i < count; ++i) Inventory().AddCompletedLevel("done" + std::to_string(i));
  }
  engine::Node* Screen() { return engine::SceneManager::FindNode("screen"); }

  void Settle(int maxFrames = 600) {
    // One frame runs before the first check, so that an animation about to start is noticed; the
    // limit stops an endless one from hanging the test.
    app.Step();
    for (int i = 0; i < maxFrames && system->IsAnimating(); ++i) app.Step();
  }
  void TapNode(engine::Node* node) {
    ASSERT_NE(node, nullptr);
    app.Tap(engine::HeadlessApp::ScreenCenterOf(node));
  }

  engine::HeadlessApp app;
  // Declared before data, so the folder is removed only after the DataSystem using it is gone.
  TempRoot root;
  std::unique_ptr<DataSystem> data;
  GameLevelConfigs levels;
  TutorialConfigs tutorials;
  PopupSystem* system = nullptr;
};

}  // namespace game::testing
