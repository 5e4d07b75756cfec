/*
 * Steps the sign-in jobs frame by frame in a headless app and checks which player id reaches the
 * user settings and what is logged. The fixture publishes its DataSystem through base::Locator and
 * builds a CloudPlatform from preferences and deployment settings. Tests that alter `settings`
 * call Reopen afterwards, so that the platform is built anew from them. Saved ids are read back
 * from disk through a second DataSystem on the same folder.
 */
#include <gtest/gtest.h>

#include "base/Locator.h"
#include "base/Log.h"
#include "core/Runner.h"
#include "data/DataSystem.h"
#include "data/DataTestUtil.h"
#include "data/UserSettingData.h"
#include "engine/Application.h"
#include <fstream>
#include <regex>
#include <sstream>

#include "platform/Preferences.h"
#include "services/DeploymentSettings.h"
#include "services/cloud/CloudPlatform.h"
#include "services/cloud/GameCenterLoginJob.h"
#include "services/cloud/GetUserIdJob.h"
#include "services/cloud/PlayServiceLoginJob.h"

namespace game::testing {
namespace {

using platform::SignInStatus;

class LoginJobsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    base::Log::SetStderr(false);
    app.Start();
    core::Runner::InitRunner();
    data = std::make_unique<DataSystem>(root.Path());
    data->Load();
    base::Locator<DataSystem>::Set(data.get());
    // Has to be set before Reopen, which builds the platform from the settings. At sixty steps a
    // second, 0.5 s is 30 frames, the least the waiting test accepts.
    settings.signInDelaySeconds = 0.5;
    Reopen();
  }
  void TearDown() override {
    cloud.reset();
    base::Locator<DataSystem>::Reset();
  }

  // A new start of the app: preferences read again, the stand-in made from the settings.
  void Reopen() {
    // The old platform was given a reference to *prefs, so it goes before prefs is replaced.
    // Resetting it first also means its destructor has run before the new platform is constructed;
    // a plain assignment would do these the other way round.
    cloud.reset();
    prefs = std::make_unique<platform::FilePreferences>(root.Path() / "preferences.json");
    cloud = std::make_unique<CloudPlatform>(*prefs, &settings);
  }
  // Runs the job to its end; the frames it took.
  int Run(core::CoroutineJob& job) {
    // The 600-frame limit turns a job that never ends into a failed check instead of a hang. The
    // check is an EXPECT because gtest's ASSERT macros can't be used in a function that returns a
    // value.
    job.Start();
    int frames = 0;
    while (!job.IsComplete() && frames < 600) {
      app.Step();
      ++frames;
    }
    EXPECT_TRUE(job.IsComplete());
    return frames;
  }
  std::string StoredId() {
    // Reads the folder afresh, so an id that was set in memory but never saved comes back as "",
    // just like no id at all.
    DataSystem fresh(root.Path());
    fresh.Load();
    return fresh.Get<UserSettingData>().userStoreId.value_or("");
  }
  void ExpectIdNeverLogged(const std::string& id) {
    // Pass a non-empty id: an empty string is found at position 0 of every message, so each log
    // entry would fail.
    for (const auto& e : log.Entries()) EXPECT_EQ(e.message.find(id), std::string::npos) << e.message;
  }

  // The order of these members matters: they are destroyed from the last to the first, so `cloud`
  // goes before the `prefs` and `settings` it was given, and `data` before the `root` folder it
  // works in.
  base::LogCapture log;
  engine::HeadlessApp app{270, 480};
  TempRoot root;
  std::unique_ptr<DataSystem> data;
  DeploymentSettings settings;
  std::unique_ptr<platform::FilePreferences> prefs;
  std::unique_ptr<CloudPlatform> cloud;
};

TEST_F(LoginJobsTest, AStoredAccountIsNeverAskedAgain) {
  data->Get<UserSettingData>().userStoreId = "g-already";
  PlayServiceLoginJob play;
  GameCenterLoginJob local;
  play.Start();
  local.Start();
  // No frame has been stepped, so both jobs must finish inside Start itself, without waiting for
  // any answer.
  EXPECT_TRUE(play.IsComplete());
  EXPECT_TRUE(local.IsComplete());
  EXPECT_EQ(cloud->SignIn()->Requests(), 0);
}

TEST_F(LoginJobsTest, FirstStartSilentSignInNeedsAnEarlierInteractiveOne) {
  PlayServiceLoginJob first;
  Run(first);
  EXPECT_TRUE(log.Contains("[PlayService] Login failed: SignInRequired"));
  EXPECT_EQ(StoredId(), "");

  // The settings button signs in interactively; the id it makes is kept by the device.
  bool answered = false;
  cloud->SignIn()->SignInInteractively([&](SignInStatus s) { answered = s == SignInStatus::Success; });
  EXPECT_FALSE(answered) << "answers never come inside the call";
  for (int i = 0; i < 60 && !answered; ++i) app.Step();
  ASSERT_TRUE(answered);
  const std::string id = cloud->SignIn()->PlayerId();
  ASSERT_FALSE(id.empty());

  // Stands for a restart between two sessions: the new platform can know the player only from
  // preferences.json. The stored id is still unset because the first job failed, so the next job
  // really has to ask.
  Reopen();
  PlayServiceLoginJob next;
  const int frames = Run(next);
  EXPECT_GE(frames, 30) << "the job waits for the answer";
  EXPECT_EQ(StoredId(), id);
  // Only the last four characters of the id may be logged. The id must have at least four, or
  // size() - 4 wraps around and substr throws.
  EXPECT_TRUE(log.Contains("[PlayService] Login success: ****" + id.substr(id.size() - 4)));
  ExpectIdNeverLogged(id);
}

TEST_F(LoginJobsTest, ConfiguredSilentResults) {
  const std::pair<const char*, const char*> cases[] = {
      {"NetworkError", "[PlayService] Login failed: NetworkError"},
      {"Canceled", "[PlayService] Login failed: Canceled"},
      {"Success", "[PlayService] Login success: ****"},
  };
  for (const auto& [status, line] : cases) {
    SCOPED_TRACE(status);
    settings.signInSilentResult = status;
    Reopen();
    // The cases share one DataSystem. An id left by an earlier success would make the job end at
    // once without asking, so it is cleared to let the cases run in any order.
    data->Get<UserSettingData>().userStoreId.reset();
    log.Clear();
    PlayServiceLoginJob job;
    Run(job);
    EXPECT_TRUE(log.Contains(line));
    EXPECT_EQ(data->Get<UserSettingData>().userStoreId.has_value(), std::string(status) == "Success");
  }
}

TEST_F(LoginJobsTest, LocalGamesUser) {
  settings.signInLocalUser = false;
  Reopen();
  GameCenterLoginJob absent;
  absent.Start();
  EXPECT_TRUE(absent.IsComplete());
  EXPECT_EQ(cloud->SignIn()->Requests(), 0);

  settings.signInLocalUser = true;
  Reopen();
  cloud->SignIn()->Settings().localUserSucceeds = false;
  GameCenterLoginJob refused;
  Run(refused);
  EXPECT_TRUE(log.Contains("[GameCenter] Login failed"));
  EXPECT_EQ(StoredId(), "");

  cloud->SignIn()->Settings().localUserSucceeds = true;
  GameCenterLoginJob accepted;
  Run(accepted);
  const std::string id = StoredId();
  EXPECT_TRUE(id.starts_with("local-")) << id;
  EXPECT_TRUE(log.Contains("[GameCenter] Login success: ****"));
  ExpectIdNeverLogged(id);
}

TEST_F(LoginJobsTest, AnAnswerForAStandInThatIsGoneIsDropped) {
  bool called = false;
  cloud->SignIn()->SignInInteractively([&](SignInStatus) { called = true; });
  Reopen();
  for (int i = 0; i < 60; ++i) app.Step();
  EXPECT_FALSE(called);
}

TEST_F(LoginJobsTest, SettingsConfigureTheStandIn) {
  DeploymentSettings s;
  s.signInSilentResult = "Bogus";
  s.signInInteractiveResult = "Canceled";
  s.signInLocalUser = false;
  s.signInDelaySeconds = -3;
  const auto config = CloudPlatform::SignInConfig(&s);
  // An unknown status name leaves the silent result unset and logs a warning, while the negative
  // delay of -3 is raised to 0.
  EXPECT_FALSE(config.silentResult.has_value());
  EXPECT_EQ(config.interactiveResult, SignInStatus::Canceled);
  EXPECT_FALSE(config.hasLocalUser);
  EXPECT_EQ(config.delaySeconds, 0);
  EXPECT_TRUE(log.Contains("Unknown sign-in status 'Bogus'"));
}

TEST_F(LoginJobsTest, TheShippedSettingsSignInOnlyWhenAsked) {
  const auto shipped =
      DeploymentSettings::Load(std::filesystem::path(TESSEL_SOURCE_DIR) / "assets/config/settings.json");
  const auto config = CloudPlatform::SignInConfig(&shipped);
  EXPECT_FALSE(config.silentResult.has_value());
  EXPECT_EQ(config.interactiveResult, SignInStatus::Success);
  EXPECT_GT(config.delaySeconds, 0);
  EXPECT_EQ(log.Count("[Settings]"), 0);
}

TEST_F(LoginJobsTest, NoSigningKeyShipsAndAServerAddressMeansATesselAccount) {
  std::ifstream file(std::filesystem::path(TESSEL_SOURCE_DIR) / "assets/config/settings.json");
  std::stringstream text;
  text << file.rdbuf();
  EXPECT_FALSE(std::regex_search(text.str(), std::regex("[0-9a-fA-F]{64}"))) << "nothing that looks like a key";
  EXPECT_EQ(text.str().find("Seed"), std::string::npos);

  // Without a server the stand-in signs in, and can prove nobody to a service.
  EXPECT_NE(cloud->SignIn(), nullptr);
  EXPECT_EQ(base::Locator<platform::IIdentityTokens>::Instance(), nullptr);
  // With one, the Tessel account does both.
  settings.cloudSaveBaseUrl = "http://127.0.0.1:9";
  Reopen();
  // Stops here on null, since the comparisons below would also hold between two null pointers and
  // the last one calls through the locator.
  ASSERT_NE(cloud->Account(), nullptr);
  EXPECT_EQ(cloud->SignIn(), nullptr);
  EXPECT_EQ(base::Locator<platform::IIdentityTokens>::Instance(), cloud->Account());
  // The same account object is registered under all three interfaces, so a caller gets one
  // consistent player whichever of them it asks for.
  EXPECT_EQ(base::Locator<platform::IGamesSignIn>::Instance(), cloud->Account());
  EXPECT_EQ(base::Locator<platform::ITesselAccount>::Instance(), cloud->Account());
  EXPECT_EQ(base::Locator<platform::IGamesSignIn>::Instance()->ServiceName(), "Tessel account");
}

TEST_F(LoginJobsTest, TheBootUsesTheGamesServiceHere) {
  auto job = GetUserIdJob();
  ASSERT_TRUE(job);
  EXPECT_EQ(job->Name(), "PlayServiceLoginJob");
}

}  // namespace
}  // namespace game::testing
