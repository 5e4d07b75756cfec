/*
 * Runs upload jobs against a fake cloud server and checks the posted JSON, the retries, the
 * time-out and the log lines. The usual path is to sign in, start a job, step the app until the
 * job completes, and then read both the job's Response and what the server recorded. The last test
 * replaces the web service with a recorder that never answers, to look at the limits each request
 * carries.
 */
#include "services/cloud/UploadUserDataJob.h"

#include "services/cloud/CloudFixture.h"
#include "services/cloud/DownloadUserDataJob.h"
#include "services/cloud/SyncUserDataJob.h"
#include "services/cloud/WebCall.h"

namespace game::testing {
namespace {

class UploadUserDataJobTest : public CloudTest {
 protected:
  void RunToEnd(UploadUserDataJob& job) {
    job.Start();
    // A failed ASSERT only leaves this helper; the calling test carries on with its own checks.
    ASSERT_TRUE(StepUntil([&] { return job.IsComplete(); }));
  }
};

TEST_F(UploadUserDataJobTest, PostsTheLocalInventoryAsJson) {
  SignIn("player-0001");
  Inventory().completedLevelIds = {"a", "b"};
  Inventory().hint = 9;
  Inventory().Save();
  UploadUserDataJob job(true);
  RunToEnd(job);

  ASSERT_EQ(server.uploads.load(), 1);
  EXPECT_EQ(server.UploadContentTypes(), std::vector<std::string>{"application/json"});
  // ordered_json keeps the keys as they were sent. Plain nlohmann::json sorts them, giving data,
  // override, userId, and the order check below would fail.
  const auto body = nlohmann::ordered_json::parse(server.UploadBodies().at(0));
  std::vector<std::string> names;
  for (auto it = body.begin(); it != body.end(); ++it) names.push_back(it.key());
  EXPECT_EQ(names, (std::vector<std::string>{"userId", "override", "data"}));
  EXPECT_EQ(body["userId"], "player-0001");
  EXPECT_EQ(body["override"], true);
  EXPECT_EQ(body["data"]["completedLevelIds"], nlohmann::ordered_json::array({"a", "b"}));
  EXPECT_EQ(body["data"]["hint"], 9);
  EXPECT_EQ(body["data"]["Version"], Inventory().Version);
  EXPECT_FALSE(body["data"].contains("$type"));

  ASSERT_TRUE(job.Response);
  EXPECT_EQ(job.Response->message, "saved");
  EXPECT_TRUE(Logged("[Server] Start upload data"));
  EXPECT_TRUE(Logged("[Server] Send request: " + server.BaseUrl() + "/user_data/upload"));
  EXPECT_TRUE(Logged("[Server] Uploaded data: 200"));
}

TEST_F(UploadUserDataJobTest, AnUnreadableAnswerIsLoggedWithTheRequestButNotTheId) {
  SignIn("player-0001");
  server.Configure([](FakeCloudServer& s) { s.uploadBody = "Service Unavailable"; });
  UploadUserDataJob job(true);
  RunToEnd(job);
  EXPECT_FALSE(job.Response);
  const auto lines = crash.Lines();
  ASSERT_EQ(lines.size(), 1u);
  // The crash line quotes the answer and then the request, with the id cut to its last four
  // characters: player-0001 becomes ****0001.
  EXPECT_TRUE(lines[0].starts_with("[UploadUserDataJob] Exception: Service Unavailable - {\"userId\":\"****0001\""))
      << lines[0];
  EXPECT_EQ(lines[0].find("player-0001"), std::string::npos);
  EXPECT_EQ(log.Count("[UploadUserDataJob] Exception", base::LogLevel::Exception), 1);
}

TEST_F(UploadUserDataJobTest, AServerThatWentAwayGetsOneMoreTryAndNoMore) {
  SignIn("player-0001");
  Inventory().completedLevelIds = {"a"};
  Inventory().Save();
  struct Case {
    int status;
    int failures;
    int uploads;
    bool saved;
  };
  // With 502 and one failure, the first try fails and the second is saved, so two uploads arrive.
  // With 504 and two failures, the retry fails as well and the job stops at two. 500 and 400 are
  // not tried again, so one upload arrives.
  for (const Case& c : {Case{502, 1, 2, true}, Case{503, 1, 2, true}, Case{504, 2, 2, false}, Case{500, 1, 1, false},
                        Case{400, 1, 1, false}}) {
    SCOPED_TRACE(c.status);
    // The server is shared by all cases, so its count starts again from zero for each.
    server.uploads = 0;
    server.Configure([&](FakeCloudServer& s) {
      s.failingUploads = c.failures;
      s.failingUploadStatus = c.status;
    });
    UploadUserDataJob job(true);
    RunToEnd(job);
    EXPECT_EQ(server.uploads.load(), c.uploads);
    EXPECT_EQ(job.Response.has_value(), c.saved);
    server.Configure([](FakeCloudServer& s) { s.failingUploads = 0; });
  }
}

TEST_F(UploadUserDataJobTest, WithoutAnAccountTheIdIsNull) {
  // The clear-data action uploads whether or not anyone signed in.
  UploadUserDataJob job(true);
  RunToEnd(job);
  ASSERT_EQ(server.uploads.load(), 1);
  EXPECT_TRUE(nlohmann::json::parse(server.UploadBodies().at(0))["userId"].is_null());
}

TEST_F(UploadUserDataJobTest, ADetachedUploadFinishesOnItsOwn) {
  SignIn("player-0001");
  UploadUserDataJob* job = &UploadUserDataJob::StartDetached(true);
  EXPECT_FALSE(job->IsComplete());
  ASSERT_TRUE(StepUntil([&] { return server.uploads.load() == 1 && web->Pending() == 0; }));
  // The answer being in does not mean the job has resumed and read it, so it gets two more frames
  // to finish.
  app.Step();
  app.Step();
  EXPECT_TRUE(job->IsComplete());
  EXPECT_TRUE(Logged("[Server] Uploaded data: 200"));
}

TEST_F(UploadUserDataJobTest, ASilentServerTimesOutAndHoldsUpNothing) {
  SignIn("player-0001");
  // Gives the download a record to return, so its Response can be checked while the upload is
  // stuck.
  server.Store("player-0001", R"({"completedLevelIds":["c"]})");
  server.Configure([](FakeCloudServer& s) { s.uploadDelay = 1500ms; });
  UploadUserDataJob upload(true);
  upload.timeoutSeconds = 0.3;
  upload.Start();
  // A download sent behind the stuck upload is answered at once.
  DownloadUserDataJob download;
  download.Start();
  ASSERT_TRUE(StepUntil([&] { return download.IsComplete(); }, 1000ms));
  // This shows the two ran side by side: the upload gives up after 0.3 s, so a download that had
  // waited for it would find it complete by now.
  EXPECT_FALSE(upload.IsComplete());
  ASSERT_TRUE(download.Response);

  ASSERT_TRUE(StepUntil([&] { return upload.IsComplete(); }, 1000ms));
  EXPECT_FALSE(upload.Response);
  // Status 0 stands for no HTTP answer at all; the 1500 ms delay is far longer than the 0.3 s
  // limit.
  EXPECT_TRUE(Logged("[Server] Uploaded data: 0"));
  EXPECT_TRUE(Logged("[UploadUserDataJob] No answer:"));
}

// Records what goes out and never answers.
class CapturingWeb final : public platform::IWeb {
 public:
  void Send(platform::WebRequest request, platform::WebCallback) override { requests.push_back(std::move(request)); }
  std::vector<platform::WebRequest> requests;
};

TEST_F(UploadUserDataJobTest, EveryCloudRequestHasATimeOutAndAnAnswerCap) {
  SignIn("player-0001");
  CapturingWeb capture;
  base::Locator<platform::IWeb>::Set(&capture);
  UploadUserDataJob upload(true);
  upload.Start();
  DownloadUserDataJob download;
  download.Start();
  SyncUserDataJob sync;
  sync.Start();
  app.Step();
  // One request per job: without an answer, none of the three gets past its first.
  ASSERT_EQ(capture.requests.size(), 3u);
  for (const auto& r : capture.requests) {
    SCOPED_TRACE(r.url);
    EXPECT_GT(r.timeoutSeconds, 0);
    EXPECT_LE(r.timeoutSeconds, 60);
    EXPECT_LE(r.maxBodyBytes, cloud::kMaxAnswerBytes);
  }
  // The locator points at the local `capture`, which is gone when this body ends, so the fixture's
  // web service is put back.
  base::Locator<platform::IWeb>::Set(web.get());
}

}  // namespace
}  // namespace game::testing
