/*
 * Tests the job that keeps the local inventory and its cloud copy in step. At boot, and after a
 * win that adds a level, it downloads the copy, merges it into the local record, saves and then
 * uploads the result. The job completes without waiting for the upload, so the helpers also wait
 * for requests still running. A failed download must leave the local record and the server
 * untouched, whereas an account with no copy gets the local record uploaded.
 */
#include "services/cloud/SyncUserDataJob.h"

#include "core/SignalHub.h"
#include "services/cloud/CloudFixture.h"

namespace game::testing {
namespace {

constexpr const char* kPlayer = "player-0001";

class SyncUserDataJobTest : public CloudTest {
 protected:
  void SetUp() override {
    CloudTest::SetUp();
    Inventory().hint = 3;
    Inventory().completedLevelIds = {"a", "b"};
    Inventory().milestones = {10};
    Inventory().shownTutorialIds = {"fill"};
    Inventory().Save();
    // Added after the Save above, so that changes starts at 0 and counts only what happens once
    // the test itself begins.
    Inventory().OnDataChanged.Add(base::Delegate<void()>(this, [this] { ++changes; }));
  }

  // Starts the boot synchronisation and waits for the job, then for any request it left running.
  void Boot(SyncUserDataJob& job) {
    // Short enough that the 1200 ms answer in the failure table counts as a time-out.
    job.downloadTimeoutSeconds = 0.25;
    job.Start();
    ASSERT_TRUE(StepUntil([&] { return job.IsComplete(); }));
    ASSERT_TRUE(Settle());
  }
  // Records the level before emitting the signal, as the job synchronises only for a newly added
  // level. Passing a level the record already holds plays a replay.
  void Win(SyncUserDataJob& job, const std::string& levelId) {
    Inventory().AddCompletedLevel(levelId);
    core::SignalHub::Emit(WinGameSignal{10, levelId});
    ASSERT_TRUE(StepUntil([&] { return job.RunningJobs() == 0 && web->Pending() == 0; }));
    app.Step();
  }

  int changes = 0;
};

TEST_F(SyncUserDataJobTest, BootMergesTheCloudCopySavesAndUploads) {
  SignIn(kPlayer);
  // Lists are joined without duplicates, local entries first: {a, b} with {b, c} gives {a, b, c},
  // and {10} with {20, 10} gives {10, 20}. The hint stays at the local 3, not 50, and the daily
  // reward stays 0. Version takes the cloud's 41 and the save makes it 42.
  server.Store(kPlayer, R"({"hint":50,"lastReceiveDailyReward":7,"completedLevelIds":["b","c"],
                            "milestones":[20,10],"shownTutorialIds":["fill","zoom"],"Version":41})");
  SyncUserDataJob job;
  Boot(job);

  const UserInventoryData saved = Reloaded();
  EXPECT_EQ(saved.completedLevelIds, (std::vector<std::string>{"a", "b", "c"}));
  EXPECT_EQ(saved.milestones, (std::vector<std::int32_t>{10, 20}));
  EXPECT_EQ(saved.shownTutorialIds, (std::vector<std::string>{"fill", "zoom"}));
  EXPECT_EQ(saved.hint, 3);
  EXPECT_EQ(saved.lastReceiveDailyReward, 0);
  EXPECT_EQ(saved.Version, 42) << "the cloud's version, then one save";
  EXPECT_EQ(changes, 1);
  EXPECT_EQ(crash.UserId(), kPlayer);

  ASSERT_EQ(server.uploads.load(), 1);
  const auto upload = nlohmann::json::parse(server.UploadBodies().at(0));
  EXPECT_EQ(upload["userId"], kPlayer);
  EXPECT_EQ(upload["override"], true);
  EXPECT_EQ(upload["data"]["completedLevelIds"], nlohmann::json::array({"a", "b", "c"}));
}

TEST_F(SyncUserDataJobTest, TheJobDoesNotWaitForTheUpload) {
  SignIn(kPlayer);
  server.Store(kPlayer, R"({"completedLevelIds":["c"]})");
  SyncUserDataJob job;
  job.Start();
  ASSERT_TRUE(StepUntil([&] { return job.IsComplete(); }));
  // The merged record is already on disk while the upload is still running, so losing the upload
  // would not lose the merge.
  EXPECT_EQ(Reloaded().completedLevelIds, (std::vector<std::string>{"a", "b", "c"}));
  EXPECT_EQ(job.RunningJobs(), 1u) << "the upload is still on its way";
  ASSERT_TRUE(Settle());
  EXPECT_EQ(server.uploads.load(), 1);
}

TEST_F(SyncUserDataJobTest, FailedOrEmptyDownloadsChangeNothing) {
  struct Case {
    const char* name;
    int status;
    std::string body;
    std::chrono::milliseconds delay;
    bool storeCopy;
  };
  // None of these may be taken for an account without a cloud copy, which would upload the local
  // record. The malformed body is cut off in the middle, and the wrong shape has a list where data
  // should be an object.
  const Case cases[] = {
      {"server error", 500, "", 0ms, true},
      {"not found", 404, "", 0ms, true},
      {"time-out", 200, "", 1200ms, true},
      {"malformed", 200, R"({"data":{"completedLevelIds":["c"],)", 0ms, true},
      {"wrong shape", 200, R"({"data":["c"]})", 0ms, true},
  };
  SignIn(kPlayer);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A new server for each case starts both counters at 0. Its stored copy holds "c", so a merge
    // that should not happen would show in the local list.
    FakeCloudServer cloud;
    settings.cloudSaveBaseUrl = cloud.BaseUrl();
    if (c.storeCopy) cloud.Store(kPlayer, R"({"completedLevelIds":["c"]})");
    cloud.Configure([&](FakeCloudServer& s) {
      s.downloadStatus = c.status;
      s.downloadBody = c.body;
      s.downloadDelay = c.delay;
    });
    // A save raises the version, so finding the same number on disk afterwards proves that nothing
    // was written.
    const int versionBefore = Inventory().Version;
    SyncUserDataJob job;
    Boot(job);
    EXPECT_EQ(cloud.downloads.load(), 1);
    EXPECT_EQ(cloud.uploads.load(), 0);
    EXPECT_EQ(Inventory().completedLevelIds, (std::vector<std::string>{"a", "b"}));
    EXPECT_EQ(Reloaded().Version, versionBefore);
    EXPECT_EQ(changes, 0);
  }
}

TEST_F(SyncUserDataJobTest, AnAccountWithoutACloudCopyUploadsTheLocalRecordOnce) {
  SignIn(kPlayer);
  const int versionBefore = Inventory().Version;
  SyncUserDataJob job;
  Boot(job);
  EXPECT_EQ(server.downloads.load(), 1);
  ASSERT_EQ(server.uploads.load(), 1) << "a new account must get its first cloud copy";
  const auto upload = nlohmann::json::parse(server.UploadBodies().at(0));
  EXPECT_EQ(upload["userId"], kPlayer);
  EXPECT_EQ(upload["override"], true);
  EXPECT_EQ(upload["data"]["completedLevelIds"], nlohmann::json::array({"a", "b"}));
  EXPECT_EQ(upload["data"]["hint"], 3);
  EXPECT_EQ(changes, 0) << "nothing was merged, so nothing is saved";
  EXPECT_EQ(Reloaded().Version, versionBefore);

  // The next synchronisation finds the copy and merges as usual.
  Win(job, "c");
  // One download at boot and one for the win. The first upload gave the server a copy, so this
  // time there is something to merge.
  EXPECT_EQ(server.downloads.load(), 2);
  EXPECT_EQ(server.uploads.load(), 2);
  EXPECT_EQ(nlohmann::json::parse(server.UploadBodies().at(1))["data"]["completedLevelIds"],
            nlohmann::json::array({"a", "b", "c"}));
}

TEST_F(SyncUserDataJobTest, NotSignedInNothingIsSent) {
  server.Store("", R"({"completedLevelIds":["c"]})");
  SyncUserDataJob job;
  Boot(job);
  // "new" is a level the record lacks, so this win would synchronise if a player were signed in.
  Win(job, "new");
  EXPECT_EQ(server.downloads.load(), 0);
  EXPECT_EQ(server.uploads.load(), 0);
}

TEST_F(SyncUserDataJobTest, OnlyWinsThatAddACompletedLevelSynchronise) {
  SignIn(kPlayer);
  server.Store(kPlayer, R"({"completedLevelIds":["a"]})");
  SyncUserDataJob job;
  Boot(job);
  ASSERT_EQ(server.downloads.load(), 1);
  ASSERT_EQ(server.uploads.load(), 1);

  // "b" has been in the local record since SetUp, so the win adds nothing and the counter stays at
  // the one download from boot.
  Win(job, "b");  // replayed an old level
  EXPECT_EQ(server.downloads.load(), 1);

  // Replaces the server's copy, as if another device had uploaded. The win adds "d" locally first,
  // so the merge appends "from_tablet" after it.
  server.Store(kPlayer, R"({"completedLevelIds":["a","b","from_tablet"]})");
  Win(job, "d");
  EXPECT_EQ(server.downloads.load(), 2);
  EXPECT_EQ(server.uploads.load(), 2);
  EXPECT_EQ(Reloaded().completedLevelIds, (std::vector<std::string>{"a", "b", "d", "from_tablet"}));
}

TEST_F(SyncUserDataJobTest, OverlappingSynchronisationsMergeOnce) {
  SignIn(kPlayer);
  server.Store(kPlayer, R"({"completedLevelIds":["c"]})");
  // The delay keeps the boot download open while both wins are signalled below without a frame in
  // between, so three synchronisations overlap.
  server.Configure([](FakeCloudServer& s) { s.downloadDelay = 150ms; });
  SyncUserDataJob job;
  job.Start();
  Inventory().AddCompletedLevel("d");
  core::SignalHub::Emit(WinGameSignal{10, "d"});
  Inventory().AddCompletedLevel("e");
  core::SignalHub::Emit(WinGameSignal{10, "e"});
  ASSERT_TRUE(StepUntil([&] { return job.IsComplete() && job.RunningJobs() == 0 && web->Pending() == 0; }));
  app.Step();
  EXPECT_EQ(server.downloads.load(), 3);
  EXPECT_EQ(server.uploads.load(), 3);
  // "d" and "e" were added before any answer arrived, so "c" comes after them, and it appears once
  // although three synchronisations merged.
  EXPECT_EQ(Reloaded().completedLevelIds, (std::vector<std::string>{"a", "b", "d", "e", "c"}));
}

TEST_F(SyncUserDataJobTest, DestroyingTheJobWhileItsDownloadIsOnTheWayIsHarmless) {
  SignIn(kPlayer);
  server.Store(kPlayer, R"({"completedLevelIds":["c"]})");
  server.Configure([](FakeCloudServer& s) { s.downloadDelay = 100ms; });
  {
    SyncUserDataJob job;
    job.Start();
    Inventory().AddCompletedLevel("d");
    core::SignalHub::Emit(WinGameSignal{10, "d"});
    app.Step();
  }
  ASSERT_TRUE(Settle());
  EXPECT_EQ(server.uploads.load(), 0);
  // Settle lets the late answers arrive. Neither may touch the record, so "c" is missing, and no
  // upload follows.
  EXPECT_EQ(Inventory().completedLevelIds, (std::vector<std::string>{"a", "b", "d"}));
}

TEST_F(SyncUserDataJobTest, ADestroyedJobStopsListening) {
  SignIn(kPlayer);
  {
    SyncUserDataJob job;
    Boot(job);
  }
  // Taken after the job is gone. "z" is a new level, so a listener left behind would start another
  // download and raise the count.
  const int downloads = server.downloads.load();
  Inventory().AddCompletedLevel("z");
  core::SignalHub::Emit(WinGameSignal{10, "z"});
  app.Step();
  EXPECT_EQ(server.downloads.load(), downloads);
}

}  // namespace
}  // namespace game::testing
