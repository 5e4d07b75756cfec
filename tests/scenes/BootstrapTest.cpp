// The boot as the player meets it: "SplashScene" with its consent panel and job tree on the
// deterministic clock, into a stand-in "MainMenu" or the real "MainGame".
#include "scenes/Bootstrap.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <ctime>
#include <filesystem>
#include <string>
#include <vector>

#include "base/Locator.h"
#include "base/Log.h"
#include "core/MemCache.h"
#include "data/DataSystem.h"
#include "data/UserSettingData.h"
#include "engine/Application.h"
#include "engine/Node.h"
#include "engine/Scene.h"
#include "engine/Time.h"
#include "platform/Files.h"
#include "popups/PopupSystem.h"
#include "puzzle/GameLevelConfigs.h"
#include "puzzle/UserGameData.h"
#include "scenes/FakeBootstrap.h"
#include "scenes/LaunchOptions.h"
#include "scenes/MainGameScene.h"
#include "scenes/Scenes.h"
#include "scenes/SplashScene.h"
#include "services/GDPRJob.h"
#include "services/ads/MemoryPreferences.h"
#include "services/ads/Orbi.h"

namespace game {
namespace {

namespace fs = std::filesystem;

class BootstrapTest : public ::testing::Test {
 protected:
  void SetUp() override {
    base::Log::SetStderr(false);
    root = fs::temp_directory_path() / ("tessel_boot_" + std::to_string(::getpid()));
    fs::remove_all(root);
    platform::Files::SetDataRoot(root);
    // Boot and ad state are static and survive from test to test, so they are reset here and again
    // in TearDown; otherwise one test's finished boot would carry over into the next.
    FakeBootstrap::Reset();
    Orbi::ResetForTests();
    OrbiConfiguration config;
    config.autoInit = false;
    OrbiConfiguration::SetInstance(config);
    base::Locator<platform::IPreferences>::Set(&prefs);
    app = std::make_unique<engine::HeadlessApp>(540, 960);
    app->Start();
    RegisterSplashScene();
    RegisterMainGameScene();
    // The real menu is another screen's work; this one only says it opened.
    engine::SceneManager::Register("MainMenu", [] { engine::Node::Create("MainMenuStandIn"); });
    // Scene loads go into the same list as job events, so a test can ask whether a scene opened
    // before a job started.
    listener = engine::SceneManager::AddSceneLoadedListener([this](const std::string& name) {
      Note("scene:" + name);
      // Counted at the moment the game scene loads, so saves made later in the run don't change
      // the number.
      if (name == "MainGame") settingsSavesAtGame = log.Count("--- Save file: Game.UserSettingData");
    });
  }
  void TearDown() override {
    // The callback captures this, so it has to be gone before the fixture is.
    engine::SceneManager::RemoveSceneLoadedListener(listener);
    app.reset();
    FakeBootstrap::Reset();
    Orbi::ResetForTests();
    base::Locator<platform::IPreferences>::Reset();
    core::MemCache::Get<std::string>(core::MemCache::kSelectLevelId, true);
    fs::remove_all(root);
  }

  void Note(const std::string& what) { events.push_back({what, engine::Time::RealtimeSinceStartup()}); }
  // Every job of the tree reports its start and completion.
  void Watch(core::Job& job) {
    job.OnStart.Add(base::Delegate<void(core::Job&)>(this, [this](core::Job& j) { Note("start:" + j.LogName()); }));
    job.OnCompleted.Add(base::Delegate<void(core::Job&)>(this, [this](core::Job& j) { Note("done:" + j.LogName()); }));
    if (auto* group = dynamic_cast<core::BaseGroupJob*>(&job)) {
      for (std::size_t i = 0; i < group->Count(); ++i) Watch(group->At(i));
    }
  }
  void Boot() {
    ASSERT_TRUE(engine::SceneManager::LoadImmediate(kSplashSceneName));
    app->Step();
    ASSERT_NE(Bootstrap::Tree(), nullptr);
    Watch(*Bootstrap::Tree());
  }
  int Index(const std::string& what) const {
    for (std::size_t i = 0; i < events.size(); ++i)
      if (events[i].first == what) return static_cast<int>(i);
    ADD_FAILURE() << "never happened: " << what;
    return -1;
  }
  double TimeOf(const std::string& what) const { return events.at(static_cast<std::size_t>(Index(what))).second; }
  engine::CanvasGroup* Panel() const {
    engine::Node* n = engine::SceneManager::FindNode("ConsentPanel");
    return n ? n->GetComponent<engine::CanvasGroup>() : nullptr;
  }
  void RunToEnd() {
    // Loading runs on worker threads in real time while frames are cheap (an unchanged frame draws
    // nothing): the bound is generous so a busy machine does not fail it.
    for (int i = 0; i < 100000 && !Bootstrap::Tree()->IsComplete(); ++i) app->Step();
    ASSERT_TRUE(Bootstrap::Tree()->IsComplete());
  }
  // A saved game on disk, as a player who left mid-level leaves it.
  void SaveGameInProgress() {
    DataSystem data(root);
    data.Load();
    auto& game = data.Get<UserGameData>();
    game.levelId = GameLevelConfigs::kDefaultLevelId;
    game.heart = 4;
    game.Save();
  }

  fs::path root;
  testing::MemoryPreferences prefs;
  std::unique_ptr<engine::HeadlessApp> app;
  base::LogCapture log;
  engine::SceneManager::ListenerId listener = 0;
  std::vector<std::pair<std::string, double>> events;
  // Stays -1 if the game scene never loads, which is distinct from loading with 0 saves.
  int settingsSavesAtGame = -1;
};

TEST_F(BootstrapTest, FirstLaunchWaitsForConsentThenRunsTheTreeInOrderIntoTheMenu) {
  Boot();
  app->StepSeconds(1.0);
  ASSERT_NE(Panel(), nullptr);
  EXPECT_FLOAT_EQ(Panel()->alpha, 1) << "the panel faded in";
  EXPECT_EQ(base::Locator<DataSystem>::Instance(), nullptr) << "nothing past consent runs before it is given";
  app->StepSeconds(2.0);
  EXPECT_EQ(engine::SceneManager::ActiveSceneName(), kSplashSceneName) << "no way past the panel but accepting";

  app->Tap(engine::HeadlessApp::ScreenCenterOf(engine::SceneManager::FindNode("ConsentPanel/btn_accept")));
  RunToEnd();
  EXPECT_EQ(prefs.flushed["GDPR_Consent"], 1);
  EXPECT_TRUE(log.Contains("Accept gdpr"));
  EXPECT_LT(Panel() ? Panel()->alpha : 0.0f, 1.0f);

  // Records before everything that reads them; popups, tables and rating reset after them.
  EXPECT_LT(Index("done:GDPRJob"), Index("start:GameDataJob"));
  for (const char* loader : {"PopupSystemJob", "ParseLevelDataJob", "RateJob"}) {
    EXPECT_LT(Index("done:GameDataJob"), Index(std::string("start:") + loader)) << loader;
    EXPECT_LT(Index(std::string("done:") + loader), Index("start:LoadStartUpSceneJob")) << loader;
  }
  // Services only after the first screen, about a second after it was asked for.
  EXPECT_LT(Index("scene:MainMenu"), Index("start:AdJob"));
  for (const char* service : {"AdJob", "AudioJob", "VibrationJob", "PlayServiceLoginJob", "FCMJob"})
    EXPECT_GE(TimeOf(std::string("start:") + service) - TimeOf("start:LoadStartUpSceneJob"), 1.0) << service;
  EXPECT_LT(Index("done:PlayServiceLoginJob"), Index("start:SyncUserDataJob"));

  EXPECT_EQ(engine::SceneManager::ActiveSceneName(), "MainMenu");
  EXPECT_NE(base::Locator<PopupSystem>::Instance(), nullptr);
  EXPECT_FALSE(base::Locator<DataSystem>::Instance()->Get<UserSettingData>().playTutorial);
  EXPECT_FALSE(base::Locator<GameLevelConfigs>::Instance()->GetLevelConfig(GameLevelConfigs::kDefaultLevelId) ==
               nullptr);
  EXPECT_TRUE(Bootstrap::HasRun);
}

// A tap on Accept the moment the panel starts to appear counts: the panel takes taps during its fade.
TEST_F(BootstrapTest, AcceptTappedAsThePanelAppearsIsTaken) {
  Boot();
  for (int i = 0; i < 600 && !(Panel() && Panel()->alpha > 0); ++i) app->Step();
  ASSERT_NE(Panel(), nullptr);
  ASSERT_GT(Panel()->alpha, 0.0f);
  ASSERT_LT(Panel()->alpha, 0.5f) << "the tap must land while the panel is still fading in";
  app->Tap(engine::HeadlessApp::ScreenCenterOf(engine::SceneManager::FindNode("ConsentPanel/btn_accept")));
  RunToEnd();
  EXPECT_TRUE(log.Contains("Accept gdpr"));
  EXPECT_EQ(engine::SceneManager::ActiveSceneName(), "MainMenu");
}

TEST_F(BootstrapTest, AcceptedConsentIsNeverAskedAgain) {
  prefs.ints[GDPRJob::kConsentKey] = 1;
  Boot();
  // Keeps the highest alpha sampled before each step, so a panel that exists but stays invisible
  // passes, while a brief flash in a sampled frame fails.
  float highest = 0;
  for (int i = 0; i < 60 && engine::SceneManager::ActiveSceneName() == kSplashSceneName; ++i) {
    if (Panel()) highest = std::max(highest, Panel()->alpha);
    app->Step();
  }
  EXPECT_EQ(highest, 0.0f);
  EXPECT_EQ(engine::SceneManager::ActiveSceneName(), "MainMenu");
  EXPECT_FALSE(log.Contains("Accept gdpr"));
  EXPECT_TRUE(Orbi::HasGDPRConsent()) << "the stored consent reaches the ad layer";
}

TEST_F(BootstrapTest, GameInProgressOpensTheGameWithTheTutorialFlagSavedOnce) {
  prefs.ints[GDPRJob::kConsentKey] = 1;
  SaveGameInProgress();
  Boot();
  RunToEnd();
  EXPECT_LT(Index("scene:MainGame"), Index("start:AdJob"));
  // One save by the time the scene opened: 0 would mean the flag was not yet written, 2 that it
  // was written twice.
  EXPECT_EQ(settingsSavesAtGame, 1);
  // A fresh data system reads the folder again, which shows that the flag reached the disk and not
  // just the records in memory.
  DataSystem reread(root);
  reread.Load();
  EXPECT_TRUE(reread.Get<UserSettingData>().playTutorial);
  EXPECT_EQ(engine::SceneManager::ActiveSceneName(), kMainGameSceneName);
  EXPECT_NE(engine::SceneManager::FindNode("MainGameCanvas"), nullptr);
}

TEST_F(BootstrapTest, ADevelopmentBootInALaterSceneDoesNothing) {
  prefs.ints[GDPRJob::kConsentKey] = 1;
  Boot();
  RunToEnd();
  DataSystem* records = base::Locator<DataSystem>::Instance();
  PopupSystem* popups = base::Locator<PopupSystem>::Instance();
  // The boot has already run, so adding the component again must leave the registered objects
  // alone. Comparing addresses catches a replacement even if its contents were equal.
  auto* holder = engine::Node::Create("LaterScene");
  holder->AddComponent<FakeBootstrap>();
  EXPECT_EQ(base::Locator<DataSystem>::Instance(), records);
  EXPECT_EQ(base::Locator<PopupSystem>::Instance(), popups);
}

TEST_F(BootstrapTest, ALevelCheckedAtLaunchIsReadOnce) {
  // A level named on the command line: the check's catalogue, tables read, is the one the boot keeps.
  LaunchOptions options;
  options.levelId = "four-leaf";
  ASSERT_EQ(CheckLaunchLevel(options), "");
  auto* holder = engine::Node::Create("LaterScene");
  holder->AddComponent<FakeBootstrap>();
  ASSERT_NE(BootLevels(), nullptr);
  EXPECT_TRUE(BootLevelTablesRead());
  const auto config = BootLevels()->GetLevelConfig("four-leaf");
  ASSERT_NE(config, nullptr);
  EXPECT_EQ(config->id, "four-leaf");
  FakeBootstrap::Reset();

  // An unknown level is refused and leaves nothing behind: the next boot reads the files itself.
  options.levelId = "no-such-level";
  EXPECT_NE(CheckLaunchLevel(options).find("\"no-such-level\""), std::string::npos);
  engine::Node::Create("AnotherScene")->AddComponent<FakeBootstrap>();
  EXPECT_FALSE(BootLevelTablesRead());
  ASSERT_NE(BootLevels(), nullptr);
  EXPECT_NE(BootLevels()->GetLevelConfig("four-leaf"), nullptr);
}

TEST_F(BootstrapTest, FirstMenuFrameCostsLittleCpuBeyondTheDesignedWaits) {
  prefs.ints[GDPRJob::kConsentKey] = 1;
  // Headless frames take no wall time of their own: what the run costs is the work itself.
  const std::clock_t start = std::clock();
  Boot();
  for (int i = 0; i < 120 && engine::SceneManager::ActiveSceneName() != "MainMenu"; ++i) app->Step();
  app->Step();  // the menu's first frame
  // std::clock counts processor time used by the process, so time spent waiting doesn't add to the
  // figure.
  const double cpu = double(std::clock() - start) / CLOCKS_PER_SEC;
  ASSERT_EQ(engine::SceneManager::ActiveSceneName(), "MainMenu");
  std::printf("[Boot] CPU seconds to the first menu frame: %.3f\n", cpu);
  RecordProperty("cpu_seconds", std::to_string(cpu));
  EXPECT_LT(cpu, 1.0);
}

}  // namespace
}  // namespace game
