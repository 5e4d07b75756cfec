// The rating decision after leaving the game screen, the version reset, push-messaging registration
// and the support mail link, on real records in a temporary folder.
#include <gtest/gtest.h>

#include <memory>
#include <optional>

#include "base/Locator.h"
#include "base/Log.h"
#include "core/DateTimeExt.h"
#include "core/Runner.h"
#include "core/SignalHub.h"
#include "data/DataSystem.h"
#include "data/DataTestUtil.h"
#include "records/RemoteConfigData.h"
#include "records/UserInventoryData.h"
#include "data/UserRateData.h"
#include "engine/Application.h"
#include "platform/AppInfo.h"
#include "platform/Preferences.h"
#include "platform/desktop/LocalMessaging.h"
#include "services/AdJob.h"
#include "services/FCMJob.h"
#include "services/RateJob.h"
#include "services/SupportMail.h"
#include "services/ads/MemoryPreferences.h"
#include "services/ads/Orbi.h"

namespace game {
namespace {

constexpr std::int64_t kNow = 1'700'000'000;
constexpr std::int64_t kDay = UserRateData::kSecondsPerDay;

// Gives each test its own record folder, a loaded DataSystem and a stopped clock. The locator
// holds a plain pointer while the fixture keeps ownership, so TearDown clears the locator before
// the members are destroyed.
class RecordsFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    base::Log::SetStderr(false);
    // With time fixed at kNow, the rows below can test a wait to the exact second.
    core::DateTimeExt::SetClock([] { return core::DateTimeExt::Clock::from_time_t(kNow); });
    data = std::make_unique<DataSystem>(root.Path());
    data->Load();
    base::Locator<DataSystem>::Set(data.get());
  }
  void TearDown() override {
    base::Locator<DataSystem>::Reset();
    core::DateTimeExt::SetClock(nullptr);
  }
  UserRateData& Rate() { return data->Get<UserRateData>(); }

  // Declared before data so that it is destroyed after it: the folder outlives the system that
  // uses it.
  testing::TempRoot root;
  std::unique_ptr<DataSystem> data;
};

class AdJobTest : public RecordsFixture {
 protected:
  void SetUp() override {
    RecordsFixture::SetUp();
    Orbi::ResetForTests();
    OrbiConfiguration config;
    config.autoInit = false;
    OrbiConfiguration::SetInstance(config);
    base::Locator<platform::IPreferences>::Set(&prefs);
    app = std::make_unique<engine::HeadlessApp>(540, 960);
    app->Start();
    core::Runner::InitRunner();
    // Records the format flag of each prompt, so the size of shown counts prompts and its values
    // tell which format was asked for.
    job = std::make_unique<AdJob>([this](bool useNewFormat) { shown.push_back(useNewFormat); });
    job->Start();
  }
  void TearDown() override {
    // The job goes first, while the application, preferences and records it was started with still
    // exist.
    job.reset();
    app.reset();
    Orbi::ResetForTests();
    base::Locator<platform::IPreferences>::Reset();
    RecordsFixture::TearDown();
  }

  testing::MemoryPreferences prefs;
  std::unique_ptr<engine::HeadlessApp> app;
  std::unique_ptr<AdJob> job;
  std::vector<bool> shown;
};

TEST_F(AdJobTest, StartsTheAdLayerWithConsent) {
  EXPECT_TRUE(Orbi::IsInitialized() || Orbi::Configuration() != nullptr);
  EXPECT_TRUE(Orbi::HasGDPRConsent());
}

TEST_F(AdJobTest, DepartureShowsThePromptOnlyWhenDue) {
  struct Case {
    const char* name;
    int wins;
    std::int64_t secondsSinceReset;
    RateStatus status;
    bool useNewFormat;
    bool shows;
  };
  // The waiting time is 10 days in each row. Exactly 10 days since the reset is enough, one second
  // less is not, and 19 wins fail however long the wait. The negative row puts the reset at kNow
  // plus 4 days, so the elapsed time is below zero and the prompt stays away.
  const Case cases[] = {
      {"19 wins", 19, 30 * kDay, RateStatus::NotShowYet, true, false},
      {"20 wins after the wait", 20, 10 * kDay, RateStatus::NotShowYet, true, true},
      {"20 wins, wait not over", 20, 10 * kDay - 1, RateStatus::NotShowYet, true, false},
      {"rated", 50, 30 * kDay, RateStatus::Rated, true, false},
      {"waived on this version", 50, 30 * kDay, RateStatus::WaiveOnThisVersion, true, false},
      {"old format", 20, 30 * kDay, RateStatus::NotShowYet, false, true},
      {"postponed: lastShowTime ahead", 20, -4 * kDay, RateStatus::NotShowYet, true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Rate().Reset(kNow - c.secondsSinceReset, platform::AppInfo::VersionText(), 10);
    // Wins and status are written after Reset so that the row's values stand whatever Reset
    // stores.
    Rate().winGame = c.wins;
    Rate().status = c.status;
    data->Get<RemoteConfigData>().rate.useNewFormat = c.useNewFormat;
    shown.clear();
    // A fresh capture for each row keeps an earlier row's True or False line from satisfying this
    // one.
    base::LogCapture log;
    core::SignalHub::Emit(ResultListPressedSignal{});
    app->Step();  // the check runs in the late-update phase
    EXPECT_TRUE(log.Contains(std::string("[AdJob] Check show rate: ") + (c.shows ? "True" : "False")));
    EXPECT_TRUE(shown.empty()) << "the prompt waits a quarter of a second";
    app->StepSeconds(0.3);
    // Comparing the whole list checks both that there is at most one prompt and that it carries
    // the configured format.
    EXPECT_EQ(shown, c.shows ? std::vector<bool>{c.useNewFormat} : std::vector<bool>{});
  }
}

TEST_F(AdJobTest, NextLevelAndListDeparturesInOneFrameCheckEachOnce) {
  // 20 wins and 20 days against a 7-day wait make the prompt due. The callback only records, and
  // nothing marks the prompt as answered, so it is still due for the second half of the test.
  Rate().Reset(kNow - 20 * kDay, platform::AppInfo::VersionText(), 7);
  Rate().winGame = 20;
  core::SignalHub::Emit(ResultNextLevelPressedSignal{});
  app->Step();
  app->StepSeconds(0.3);
  EXPECT_EQ(shown.size(), 1u);
  // Two departures of the same kind in one frame are one batch: one check.
  shown.clear();
  core::SignalHub::Emit(ResultListPressedSignal{});
  core::SignalHub::Emit(ResultListPressedSignal{});
  app->Step();
  app->StepSeconds(0.3);
  EXPECT_EQ(shown.size(), 1u);
}

TEST_F(RecordsFixture, RateJobResetsOnAVersionChangeOnly) {
  struct Case {
    const char* name;
    std::optional<std::string> stored;
    RateStatus status;
    bool resets;
  };
  const Case cases[] = {
      {"first run", std::nullopt, RateStatus::NotShowYet, true},
      {"update after rating", "0.0.9", RateStatus::Rated, true},
      {"same version", platform::AppInfo::VersionText(), RateStatus::Rated, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto& rate = Rate();
    // An empty optional stands for a record that has never seen a version, and it must reset just
    // like a differing one.
    rate.currentVersion = c.stored;
    rate.status = c.status;
    rate.winGame = 33;
    rate.lastShowTime = 5;
    RateJob().Start();
    // A second system on the same folder sees only what reached the disk. No Flush is called here,
    // so a reset has to be saved by the time Start returns.
    DataSystem reread(root.Path());
    reread.Load();
    const auto& stored = reread.Get<UserRateData>();
    if (c.resets) {
      EXPECT_EQ(stored.currentVersion, platform::AppInfo::VersionText());
      EXPECT_EQ(stored.status, RateStatus::NotShowYet);
      EXPECT_EQ(stored.winGame, 0);
      EXPECT_EQ(stored.lastShowTime, kNow);
      // The test accepts a range for the new wait, from 7 to 14 days with both ends included, so
      // it must not be tightened to one value.
      EXPECT_GE(stored.minTimeToShow, 7 * kDay);
      EXPECT_LE(stored.minTimeToShow, 14 * kDay);
    } else {
      EXPECT_EQ(rate.status, c.status);
      EXPECT_EQ(rate.winGame, 33);
    }
  }
}

class FCMJobTest : public RecordsFixture {
 protected:
  void SetUp() override {
    RecordsFixture::SetUp();
    base::Locator<platform::IMessaging>::Set(&messaging);
  }
  void TearDown() override {
    base::Locator<platform::IMessaging>::Reset();
    RecordsFixture::TearDown();
  }
  // Replaces the list instead of adding to it, so the count is exactly the given number even when
  // called twice in one test.
  void Complete(int levels) {
    auto& ids = data->Get<UserInventoryData>().completedLevelIds;
    ids.clear();
    for (int i = 0; i < levels; ++i) ids.push_back("level_" + std::to_string(i));
  }

  // Must stay above messaging, which is constructed from it; members are initialised in the order
  // of declaration.
  platform::FilePreferences prefs{root.Path() / "preferences.json"};
  platform::LocalMessaging messaging{prefs};
};

TEST_F(FCMJobTest, RegistersFromFortyCompletedLevelsAndNeverLogsTheToken) {
  // 39 is one below the threshold. Start must then neither register nor switch automatic
  // initialisation on.
  Complete(39);
  EXPECT_FALSE(FCMJob::ShouldAskForPermission());
  FCMJob().Start();
  EXPECT_EQ(messaging.Registrations(), 0);
  EXPECT_FALSE(messaging.IsAutoInitEnabled());

  // The next launch, one level later.
  Complete(40);
  base::LogCapture log;
  FCMJob().Start();
  EXPECT_EQ(messaging.Registrations(), 1);
  // Fatal on purpose: with an empty token the search of the log for it further down would prove
  // nothing.
  ASSERT_FALSE(messaging.Token().empty());
  EXPECT_TRUE(log.Contains("[FCM] Register Token"));
  EXPECT_TRUE(log.Contains("[FCM] Token Received: "));
  EXPECT_FALSE(log.Contains(messaging.Token()));

  messaging.Deliver({"sender-42", "msg-7", "hello"});
  EXPECT_TRUE(log.Contains("[FCM] From: sender-42"));
  EXPECT_TRUE(log.Contains("[FCM] Message ID: msg-7"));
}

TEST_F(FCMJobTest, RegistrationWaitsForTheServicesAndKeepsOneToken) {
  Complete(40);
  std::function<void()> ready;
  // The hook stores the continuation instead of running it, which lets the test choose when the
  // services become ready. The job counts as complete straight after Start, so start-up does not
  // wait for registration.
  FCMJob job([&](std::function<void()> r) { ready = std::move(r); });
  job.Start();
  EXPECT_TRUE(job.IsComplete());
  EXPECT_EQ(messaging.Registrations(), 0) << "nothing before the services are ready";
  // Calling an empty std::function throws, so the test stops here if the job handed nothing over.
  ASSERT_TRUE(ready);
  ready();
  EXPECT_EQ(messaging.Registrations(), 1);
  // A later start on the same device keeps its token.
  const std::string token = messaging.Token();
  // A new object sharing only the preferences stands for the later start, so an equal token must
  // have come from what was stored there.
  platform::LocalMessaging again(prefs);
  again.SetAutoInitEnabled(true);
  EXPECT_EQ(again.Token(), token);
}

TEST(SupportMail, SubjectNamesProductVersionAndBuild) {
  // The subject is percent-encoded: %5B and %5D are the square brackets and %20 is a space, while
  // the parentheses and the dots stay as they are. Decoded it reads [TesselPuzzle 1.4.2(10402)]
  // Support.
  EXPECT_EQ(SupportMailLink("help@tessel-game.example", "1.4.2", 10402),
            "mailto:?to=help@tessel-game.example&subject=%5BTesselPuzzle%201.4.2(10402)%5D%20Support");
}

}  // namespace
}  // namespace game
