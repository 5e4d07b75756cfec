// The service initialiser, the remote-configuration jobs and analytics, on real records in a temporary
// folder with recording stand-ins for the platform's services.
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "base/Locator.h"
#include "base/Log.h"
#include "core/Runner.h"
#include "core/SignalHub.h"
#include "game/Signals.h"
#include "data/DataSystem.h"
#include "data/DataTestUtil.h"
#include "records/RemoteConfigData.h"
#include "records/UserInventoryData.h"
#include "engine/Application.h"
#include "platform/Analytics.h"
#include "platform/AppInfo.h"
#include "platform/CrashReports.h"
#include "platform/RemoteConfig.h"
#include "platform/ServiceInit.h"
#include "platform/Url.h"
#include "puzzle/GameLevelConfigs.h"
#include "services/AnalyticsJob.h"
#include "services/FirebaseInitializer.h"
#include "services/RemoteConfigJobs.h"
#include "services/ads/MemoryPreferences.h"

namespace game {
namespace {

// Keeps the callback of the dependency check instead of answering it, so a test decides when, and
// with which status, the services come up. DefaultInstance gives null until an Available answer
// has arrived.
struct FakeInit : platform::IServiceInit {
  std::function<void(platform::DependencyStatus)> pending;
  int checks = 0;
  platform::ServiceApp app{"[DEFAULT]"};
  bool available = false;
  void CheckAndFixDependencies(std::function<void(platform::DependencyStatus)> done) override {
    ++checks;
    pending = std::move(done);
  }
  // The flag is set before the callback runs, so code that asks for DefaultInstance from inside
  // the callback already sees the new state. A check must have been requested first: calling an
  // empty std::function throws std::bad_function_call.
  void Answer(platform::DependencyStatus status) {
    available = status == platform::DependencyStatus::Available;
    pending(status);
  }
  const platform::ServiceApp* DefaultInstance() override { return available ? &app : nullptr; }
};

// Records events whether or not collection is enabled. An empty list therefore proves that the
// caller held back, not that this class filtered something out.
struct FakeAnalytics : platform::IAnalytics {
  bool enabled = false;
  std::vector<std::string> events;  // "name" or "name parameter=value"
  std::map<std::string, std::string> properties;
  void SetCollectionEnabled(bool on) override { enabled = on; }
  void LogEvent(const std::string& name) override { events.push_back(name); }
  // Folds the parameter into one string, so a whole run of events compares as a plain list:
  // ("lose_game", "level", "10_dog") is kept as "lose_game level=10_dog".
  void LogEvent(const std::string& name, const std::string& p, const std::string& v) override {
    events.push_back(name + " " + p + "=" + v);
  }
  void SetUserProperty(const std::string& name, const std::string& value) override { properties[name] = value; }
};

// Starts disabled, so finding it enabled proves that the code under test switched it on.
struct FakeCrashReports : platform::ICrashReports {
  bool enabled = false;
  std::vector<std::string> nonFatals;
  void SetCollectionEnabled(bool on) override { enabled = on; }
  void SetUserId(const std::string&) override {}
  void Log(const std::string&) override {}
  void RecordNonFatal(const std::string& type, const std::string& message) override {
    nonFatals.push_back(type + ": " + message);
  }
};

// FetchAndActivate only stores its completion callback; the fetch "ends" when a test calls
// pendingFetch. The values can be read at any time, fetched or not, so the parsing tests fill the
// map directly and skip the fetch.
struct FakeRemoteConfig : platform::IRemoteConfig {
  std::map<std::string, std::string> values;
  std::function<void()> pendingFetch;
  void FetchAndActivate(std::function<void()> done) override { pendingFetch = std::move(done); }
  // An unset key and a key set to an empty string both read as "", so callers cannot tell the two
  // apart.
  std::string GetString(const std::string& key) const override {
    const auto it = values.find(key);
    return it == values.end() ? "" : it->second;
  }
};

// Shared ground for all suites here. The locators hold plain pointers to members of this object,
// so each one set in SetUp has to be reset before the fixture is destroyed. The temporary folder
// is declared first and so outlives the data system that writes into it.
class ServicesFixture : public ::testing::Test {
 protected:
  // The initialiser keeps static state from one test to the next, so it is reset before anything
  // can call it. The data system is loaded before it is published, so whoever finds it through the
  // locator sees loaded records.
  void SetUp() override {
    base::Log::SetStderr(false);
    FirebaseInitializer::ResetForTests();
    app = std::make_unique<engine::HeadlessApp>(540, 960);
    app->Start();
    core::Runner::InitRunner();
    data = std::make_unique<DataSystem>(root.Path());
    data->Load();
    base::Locator<DataSystem>::Set(data.get());
    base::Locator<platform::IServiceInit>::Set(&init);
    base::Locator<platform::IAnalytics>::Set(&analytics);
    base::Locator<platform::ICrashReports>::Set(&crashes);
    base::Locator<platform::IRemoteConfig>::Set(&remote);
    base::Locator<platform::IPreferences>::Set(&prefs);
  }
  // Locators are cleared before data and app are freed, so no lookup can return a dangling
  // pointer. GameLevelConfigs is reset here although only the analytics fixture sets it, which
  // saves that fixture a TearDown of its own. The version override is static as well and would
  // otherwise leak into the next test.
  void TearDown() override {
    FirebaseInitializer::ResetForTests();
    base::Locator<platform::IServiceInit>::Reset();
    base::Locator<platform::IAnalytics>::Reset();
    base::Locator<platform::ICrashReports>::Reset();
    base::Locator<platform::IRemoteConfig>::Reset();
    base::Locator<platform::IPreferences>::Reset();
    base::Locator<GameLevelConfigs>::Reset();
    base::Locator<DataSystem>::Reset();
    platform::AppInfo::SetVersionTextOverride("");
    data.reset();
    app.reset();
  }
  // The dependency check answers; the rest runs on the main thread at the end of the frame.
  void ServicesUp(platform::DependencyStatus status = platform::DependencyStatus::Available) {
    // Needs an earlier FirebaseInitializer::Init, direct or through a started job, because that is
    // what hands the check its callback.
    init.Answer(status);
    app->Step();
  }
  UserInventoryData& Inventory() { return data->Get<UserInventoryData>(); }

  testing::TempRoot root;
  std::unique_ptr<engine::HeadlessApp> app;
  std::unique_ptr<DataSystem> data;
  FakeInit init;
  FakeAnalytics analytics;
  FakeCrashReports crashes;
  FakeRemoteConfig remote;
  testing::MemoryPreferences prefs;
};

// --- FirebaseInitializer

using FirebaseInitializerTest = ServicesFixture;

// The second Init joins the check already running, so the count stays at 1. Crash reporting is on
// from the first call, while analytics waits for the answer. The third Init comes after start-up
// and runs its callback inside the call, with no frame in between; the last Step shows that the
// queued callbacks are not run a second time.
TEST_F(FirebaseInitializerTest, OneCheckThenEveryCallbackOnceInOrder) {
  std::vector<int> ran;
  FirebaseInitializer::Init([&] { ran.push_back(1); });
  FirebaseInitializer::Init([&] { ran.push_back(2); });
  EXPECT_EQ(init.checks, 1);
  EXPECT_TRUE(crashes.enabled);
  EXPECT_FALSE(analytics.enabled);
  EXPECT_TRUE(ran.empty());
  ServicesUp();
  EXPECT_EQ(ran, (std::vector<int>{1, 2}));
  EXPECT_TRUE(FirebaseInitializer::Initialized());
  EXPECT_TRUE(analytics.enabled);
  FirebaseInitializer::Init([&] { ran.push_back(3); });
  EXPECT_EQ(ran, (std::vector<int>{1, 2, 3}));
  app->Step();
  EXPECT_EQ(ran.size(), 3u);
}

// A failure is final until the reset: the callback waiting at that time is dropped, and an Init
// made afterwards neither runs its callback nor starts a second check.
TEST_F(FirebaseInitializerTest, AFailedCheckRunsNothingAndNeverRetries) {
  int ran = 0;
  FirebaseInitializer::Init([&] { ++ran; });
  ServicesUp(platform::DependencyStatus::UnavailableMissing);
  FirebaseInitializer::Init([&] { ++ran; });
  app->Step();
  EXPECT_EQ(ran, 0);
  EXPECT_EQ(init.checks, 1);
  EXPECT_FALSE(FirebaseInitializer::Initialized());
  EXPECT_FALSE(analytics.enabled);
}

// --- remote configuration

using RemoteConfigJobsTest = ServicesFixture;

// The job passes through two waits, first for the services and then for the fetch, and must stay
// incomplete through both. The ASSERT stops the test if no fetch was requested, since calling the
// empty function would throw.
TEST_F(RemoteConfigJobsTest, FetchCompletesTheJobOnlyWhenItEnds) {
  FRCJob job;
  job.Start();
  EXPECT_FALSE(job.IsComplete());
  ServicesUp();
  ASSERT_TRUE(remote.pendingFetch);
  EXPECT_FALSE(job.IsComplete());
  remote.pendingFetch();
  EXPECT_TRUE(job.IsComplete());
}

// Three keys with three results: a good value, one of the wrong type, and an empty object. The bad
// one sits between the others to show that its failure does not stop the rest.
TEST_F(RemoteConfigJobsTest, EveryKeyIsTriedABadOneReportedAndTheRecordSavedOnce) {
  remote.values["ingame_heart_configs"] = R"({"newGame": [{"size": 10, "heart": 7}, {"size": 10, "heart": 7}]})";
  remote.values["ingame_hint_configs"] = R"({"watchAdReward": "lots"})";
  remote.values["rate_config"] = "{}";
  auto& config = data->Get<RemoteConfigData>();
  // Seeds that tell the results apart. The hint value 8 must survive its failed parse, while the
  // rate value 3 must give way to 20, because "{}" is a valid value whose missing field takes the
  // default instead of keeping the old number.
  config.rate.minWinGame = 3;
  config.ingameHint.watchAdReward = 8;
  int saves = 0;
  config.OnDataChanged.Add(base::Action([&] { ++saves; }));

  FRCParseDataJob job;
  job.Start();
  EXPECT_TRUE(job.IsComplete());
  EXPECT_EQ(config.ingameHeart.newGame.size(), 1u);  // the repeated row cleaned up
  EXPECT_EQ(config.ingameHeart.GetNewGame({10, 10}), 7);
  EXPECT_EQ(config.ingameHint.watchAdReward, 8);
  EXPECT_EQ(config.rate.minWinGame, 20);
  // Two records changed but one signal was raised: saving happens once after all keys, not once
  // per key.
  EXPECT_EQ(saves, 1);
  ASSERT_EQ(crashes.nonFatals.size(), 1u);
  EXPECT_NE(crashes.nonFatals[0].find("ingame_hint_configs"), std::string::npos);

  // Read back from the file by a fresh system: the values stay for the next launch.
  data->Flush();
  DataSystem again(root.Path());
  again.Load();
  EXPECT_EQ(again.Get<RemoteConfigData>().ingameHeart.GetNewGame({10, 10}), 7);
}

// An empty string counts as no value and is skipped without a report, unlike "{}" in the test
// above, which does overwrite the record.
TEST_F(RemoteConfigJobsTest, NoValuesNoSave) {
  remote.values["rate_config"] = "";
  auto& config = data->Get<RemoteConfigData>();
  int saves = 0;
  config.OnDataChanged.Add(base::Action([&] { ++saves; }));
  FRCParseDataJob job;
  job.Start();
  EXPECT_EQ(saves, 0);
  EXPECT_TRUE(crashes.nonFatals.empty());
}

TEST_F(RemoteConfigJobsTest, UpdateOfferOncePerVersionUnlessForced) {
  struct Case {
    const char* app;
    const char* offer;
    bool first, second;  // shown at this launch, at the next
    const char* cancel;  // "" when there is no cancel button
  };
  // An offer needs a version above the app's: 1.5 beats 1.4.2, but not 1.5.1. A part that is
  // absent ranks below zero, so 1.2 is older than 1.2.0 and gets an offer. Without "force" the
  // offer has a cancel button and is made once; with it there is no button and it returns at each
  // launch. An empty version, an unreadable one and broken JSON offer nothing.
  const Case cases[] = {
      {"1.4.2", R"({"version": "1.4.2", "force": false})", false, false, ""},
      {"1.4.2", R"({"version": "1.5", "force": false})", true, false, "Later"},
      {"1.4.2", R"({"version": "1.5", "force": true})", true, true, ""},
      {"1.5.1", R"({"version": "1.5", "force": true})", false, false, ""},
      {"1.2", R"({"version": "1.2.0"})", true, false, "Later"},
      {"1.4.2", R"({"version": ""})", false, false, ""},
      {"1.4.2", R"({"version": "one"})", false, false, ""},
      {"1.4.2", "{not json", false, false, ""},
  };
  for (const Case& c : cases) {
    // Each row begins with empty preferences, so nothing stored by an earlier row can hold back
    // its offer. Assigning to the member keeps its address, so the pointer in the locator stays
    // valid.
    prefs = {};
    platform::AppInfo::SetVersionTextOverride(c.app);
    remote.values["version_config"] = c.offer;
    std::vector<UpdateOffer> shown;
    for (int launch = 0; launch < 2; ++launch)
      FRCForceUpdateJob::Run([&](UpdateOffer offer) { shown.push_back(std::move(offer)); });
    // The two flags add up to the expected number of offers: {true, false} gives 1 and {true,
    // true} gives 2.
    EXPECT_EQ(shown.size(), static_cast<std::size_t>(c.first) + c.second) << c.app << " " << c.offer;
    if (!shown.empty()) {
      EXPECT_EQ(shown[0].cancelText.value_or(""), c.cancel) << c.offer;
    }
  }
}

TEST_F(RemoteConfigJobsTest, UpdateOpensTheOfferPageOrTheStorePage) {
  platform::AppInfo::SetVersionTextOverride("1.0");
  // The list of opened pages is static, so it is emptied before the test and again after it.
  platform::Url::ClearOpened();
  remote.values["version_config"] = R"({"version": "2.0", "force": true, "url": "https://example.test/new"})";
  std::vector<UpdateOffer> shown;
  FRCForceUpdateJob::Run([&](UpdateOffer offer) { shown.push_back(std::move(offer)); });
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_EQ(shown[0].message, FRCForceUpdateJob::kForceMessage);
  EXPECT_EQ(shown[0].confirmText, "Update");
  // Nothing is opened by showing the offer; the page opens when the confirm callback is run, as a
  // press on the button would do.
  shown[0].onConfirm();
  ASSERT_EQ(platform::Url::Opened().size(), 1u);
  EXPECT_EQ(platform::Url::Opened()[0], "https://example.test/new");
  platform::Url::ClearOpened();
}

// --- analytics

class AnalyticsJobTest : public ServicesFixture {
 protected:
  // Builds one plain pack (cat, dog, owl) and one evolution pack with two chains of two levels,
  // evo-dog-1, evo-dog-2, evo-cat-1 and evo-cat-2. The base SetUp runs first, and its TearDown
  // clears the locator that points at levels.
  void SetUp() override {
    ServicesFixture::SetUp();
    LevelPack animals;
    animals.id = "animals";
    for (const char* id : {"cat", "dog", "owl"}) animals.levelConfigs.push_back(Level(id));
    levels.levelPacks.push_back(animals);
    LevelEvoPack evo;
    evo.id = "evo-pets-2";
    for (const char* chain : {"evo-dog", "evo-cat"}) {
      LevelEvoConfig c;
      c.id = chain;
      for (int i = 1; i <= 2; ++i) c.levelConfigs.push_back(Level(std::string(chain) + "-" + std::to_string(i)));
      evo.levelConfigs.push_back(c);
    }
    levels.levelEvoPacks.push_back(evo);
    base::Locator<GameLevelConfigs>::Set(&levels);
  }
  static LevelConfigPtr Level(const std::string& id) {
    auto level = std::make_shared<LevelConfig>();
    level->id = id;
    return level;
  }
  // Tops the inventory up to count and does nothing if it is already there. Using the current size
  // as suffix makes each id new, so every turn adds one level and the loop ends: with 4 levels
  // present the next id is "level-4".
  void Complete(int count) {
    auto& inventory = Inventory();
    while (static_cast<int>(inventory.completedLevelIds.size()) < count)
      inventory.AddCompletedLevel("level-" + std::to_string(inventory.completedLevelIds.size()));
  }
  // Wins log other events too, so the milestone tests look only at this prefix.
  std::vector<std::string> Milestones() {
    std::vector<std::string> out;
    for (const auto& e : analytics.events)
      if (e.starts_with("reach_milestone_")) out.push_back(e);
    return out;
  }

  GameLevelConfigs levels;
};

// The spacing changes along the way: 5, then each ten up to 100, then each 25. So 110 and 120 are
// not milestones but 125 is, and neither is 0.
TEST_F(AnalyticsJobTest, MilestoneRule) {
  std::vector<int> milestones;
  for (int c = 0; c <= 200; ++c)
    if (AnalyticsJob::IsMilestone(c)) milestones.push_back(c);
  EXPECT_EQ(milestones, (std::vector<int>{5, 10, 20, 30, 40, 50, 60, 70, 80, 90, 100, 125, 150, 175, 200}));
}

// Start completes at once so that it does not hold up the jobs after it, but the signals are bound
// only when the services are up. What is emitted before that is lost, not queued: of the two
// "btn_share" presses only the later one is logged.
TEST_F(AnalyticsJobTest, NothingIsReportedBeforeTheServicesAreUp) {
  AnalyticsJob job;
  job.Start();
  EXPECT_TRUE(job.IsComplete());
  SignalHub::Emit(WinGameSignal{10, "cat"});
  SignalHub::Emit(ButtonPressedSignal{"btn_share"});
  EXPECT_TRUE(analytics.events.empty());
  EXPECT_TRUE(analytics.properties.empty());
  ServicesUp();
  EXPECT_TRUE(job.IsBound());
  SignalHub::Emit(ButtonPressedSignal{"btn_share"});
  EXPECT_EQ(analytics.events, (std::vector<std::string>{"btn_share"}));
}

TEST_F(AnalyticsJobTest, EventsOfEverySignal) {
  AnalyticsJob job;
  job.Start();
  ServicesUp();
  // The ignored buttons go first, so any of them that slipped through would stand ahead of
  // "btn_hint" in the list.
  for (const auto& name : AnalyticsJob::IgnoreButtonNames()) SignalHub::Emit(ButtonPressedSignal{name});
  SignalHub::Emit(ButtonPressedSignal{"btn_hint"});
  SignalHub::Emit(WinGameSignal{12, "evo-dog-3"});  // in no pack: the win names its level
  // "cat" belongs to a pack, so this win logs win_pack=animals ahead of its win_game events. The
  // level value joins the signal's number and id: 15 and "cat" give "15_cat".
  SignalHub::Emit(WinGameSignal{15, "cat"});
  SignalHub::Emit(LoseGameSignal{10, "dog"});
  SignalHub::Emit(ReplayGameSignal{10, "dog"});
  SignalHub::Emit(ContinueAdReadySignal{true});
  SignalHub::Emit(ContinueAdReadySignal{false});
  SignalHub::Emit(HintAdReadySignal{true});
  SignalHub::Emit(HintAdReadySignal{false});
  SignalHub::Emit(SceneChangedSignal{"MainMenu-animals"});
  EXPECT_EQ(analytics.events, (std::vector<std::string>{
                                  "btn_hint",
                                  "win_game level=12_evo-dog-3",
                                  "win_game_evo level=12_evo-dog-3",
                                  "win_pack pack=animals",
                                  "win_game level=15_cat",
                                  "win_game_normal level=15_cat",
                                  "lose_game level=10_dog",
                                  "replay_game level=10_dog",
                                  "ad_reward_continue_ready",
                                  "ad_reward_continue_unavailable",
                                  "ad_reward_hint_ready",
                                  "ad_reward_hint_unavailable",
                                  "screen_view screen_name=MainMenu-animals",
                              }));
}

TEST_F(AnalyticsJobTest, MilestonesOncePerCountAndPlayer) {
  AnalyticsJob job;
  job.Start();
  ServicesUp();
  // The levels are added before the signal because the milestone is taken from the inventory's
  // count at that moment. The signal itself is the same each time and plays no part in it.
  auto win = [&](int completed) {
    Complete(completed);
    SignalHub::Emit(WinGameSignal{10, "cat"});
  };
  win(4);
  win(5);
  win(5);  // a replay: the count did not change
  win(10);
  Inventory().milestones.push_back(20);  // merged in from another device
  win(20);
  // A jump from 20 to 100 reports 100 alone; the milestones passed on the way, 30 to 90, are not
  // made up for.
  win(100);
  win(110);
  win(125);
  EXPECT_EQ(Milestones(), (std::vector<std::string>{"reach_milestone_5", "reach_milestone_10", "reach_milestone_100",
                                                    "reach_milestone_125"}));
  // 20 is in the record but not among the events: a milestone already stored counts as reported.
  EXPECT_EQ(Inventory().milestones, (std::vector<int>{5, 10, 20, 100, 125}));
  data->Flush();
  DataSystem again(root.Path());
  again.Load();
  EXPECT_EQ(again.Get<UserInventoryData>().milestones, (std::vector<int>{5, 10, 20, 100, 125}));
}

TEST_F(AnalyticsJobTest, UserPropertiesPerPack) {
  // cat and owl give animals 2, and the three evo levels give the evolution pack 3. "elsewhere" is
  // in no pack and shows only in the total of 6. The pack id "evo-pets-2" becomes the property
  // name "evo_pets_2", with its dashes replaced.
  for (const char* id : {"cat", "owl", "evo-dog-2", "evo-cat-1", "evo-cat-2", "elsewhere"})
    Inventory().AddCompletedLevel(id);
  AnalyticsJob job;
  job.Start();
  ServicesUp();
  EXPECT_EQ(analytics.properties,
            (std::map<std::string, std::string>{{"animals", "2"}, {"evo_pets_2", "3"}, {"total_completed", "6"}}));
}

}  // namespace
}  // namespace game
