/*
 * Drives the download job against a fake cloud server and checks three outputs: the job's
 * Response, the log and the crash log. A test signs in a player, shapes the server's answer
 * through Store or Configure, then steps the app until the job completes. Response with data means
 * success. HTTP failures and time-outs show only in the log, while a body that cannot be parsed
 * also reaches the crash log.
 */
#include "services/cloud/DownloadUserDataJob.h"

#include "services/cloud/CloudFixture.h"

namespace game::testing {
namespace {

class DownloadUserDataJobTest : public CloudTest {
 protected:
  // ASSERT_TRUE returns from this helper only, so after a hang the test is marked failed but still
  // runs its own remaining checks.
  void RunToEnd(DownloadUserDataJob& job) {
    job.Start();
    ASSERT_TRUE(StepUntil([&] { return job.IsComplete(); }));
  }
};

TEST_F(DownloadUserDataJobTest, ReadsTheStoredInventoryOfTheAccount) {
  // The id holds '&', '=' and a space. Unless the job escapes it, the query would split and the
  // server would see "g:42" instead of the whole id.
  const std::string id = "g:42&userId=someone else";
  SignIn(id);
  server.Store(id, R"({"hint":40,"completedLevelIds":["b","c"],"milestones":[10],"UpdatedAt":5,"Version":9})");
  DownloadUserDataJob job;
  RunToEnd(job);
  EXPECT_EQ(server.QueriedIds(), std::vector<std::string>{id});
  ASSERT_TRUE(job.Response);
  ASSERT_TRUE(job.Response->data);
  EXPECT_EQ(job.Response->data->completedLevelIds, (std::vector<std::string>{"b", "c"}));
  EXPECT_EQ(job.Response->data->hint, 40);
  EXPECT_EQ(job.Response->data->Version, 9);
  EXPECT_TRUE(Logged("[Server] Send request: " + server.BaseUrl() + "/user_data/download?userId=****else"));
  EXPECT_TRUE(Logged("[Server] Receive data: 200"));
  // The request line may show only the last four characters, "else"; the start of the id must
  // appear in no entry at all.
  for (const auto& entry : log.Entries()) EXPECT_EQ(entry.message.find("g:42"), std::string::npos) << entry.message;
}

TEST_F(DownloadUserDataJobTest, FailuresLeaveNoResponse) {
  struct Case {
    const char* name;
    int status;
    std::string body;
    std::chrono::milliseconds delay;
    const char* logged;
  };
  // The time-out row answers after 1200 ms against a limit of 0.25 s, so the job logs status 0
  // although the server was set to 200. The last row is a readable answer whose data is null,
  // which is why the check below accepts a Response without data.
  const Case cases[] = {
      {"not found", 404, "", 0ms, "[Server] Receive data: 404"},
      {"server error", 500, "", 0ms, "[Server] Receive data: 500"},
      {"time-out", 200, "", 1200ms, "[Server] Receive data: 0"},
      {"no data", 200, R"({"success":false,"errorCode":1,"data":null})", 0ms, "[Server] Receive data: 200"},
  };
  SignIn("player-0001");
  server.Store("player-0001", R"({"completedLevelIds":["x"]})");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    log.Clear();
    server.Configure([&](FakeCloudServer& s) {
      s.downloadStatus = c.status;
      s.downloadBody = c.body;
      s.downloadDelay = c.delay;
    });
    DownloadUserDataJob job;
    job.timeoutSeconds = 0.25;
    RunToEnd(job);
    EXPECT_TRUE(Logged(c.logged));
    EXPECT_TRUE(!job.Response || !job.Response->data);
    EXPECT_TRUE(crash.Lines().empty());
  }
}

TEST_F(DownloadUserDataJobTest, AnUnreadableBodyGoesToTheCrashLog) {
  SignIn("player-0001");
  // Valid JSON of the wrong type: a string stands where the list of ids belongs. The body is
  // short, so the crash line quotes it whole.
  const std::string body = R"({"data":{"completedLevelIds":"oops"}})";
  server.Configure([&](FakeCloudServer& s) { s.downloadBody = body; });
  DownloadUserDataJob job;
  RunToEnd(job);
  EXPECT_FALSE(job.Response);
  EXPECT_EQ(crash.Lines(), std::vector<std::string>{"[DownloadUserDataJob] Error Parse: " + body});
  EXPECT_EQ(log.Count("[DownloadUserDataJob] Error Parse", base::LogLevel::Exception), 1);
}

TEST_F(DownloadUserDataJobTest, OversizedAnswersAreRefusedAndBodiesLoggedShort) {
  SignIn("player-0001");
  // A well-formed inventory far larger than any real one: it must never reach the parser.
  std::string huge = R"({"success":true,"errorCode":0,"data":{"completedLevelIds":[)";
  // Comes to about 2.9 MB: 200000 entries of nine fixed characters plus one to six digits. The 100
  // KiB body further down must stay under the same cap.
  for (int i = 0; i < 200000; ++i) huge += (i ? ",\"level-" : "\"level-") + std::to_string(i) + "\"";
  huge += "]}}";
  server.Configure([&](FakeCloudServer& s) { s.downloadBody = huge; });
  DownloadUserDataJob big;
  RunToEnd(big);
  EXPECT_FALSE(big.Response);
  EXPECT_TRUE(Logged("[DownloadUserDataJob] No answer: answer longer than")) << "refused by its size";
  EXPECT_TRUE(crash.Lines().empty());

  // Garbage under the cap goes to the crash log as a short prefix only.
  const std::string garbage(100 * 1024, '#');
  server.Configure([&](FakeCloudServer& s) { s.downloadBody = garbage; });
  DownloadUserDataJob unreadable;
  RunToEnd(unreadable);
  EXPECT_FALSE(unreadable.Response);
  const auto lines = crash.Lines();
  ASSERT_EQ(lines.size(), 1u);
  // 100 * 1024 gives the 102400 in the suffix: the line reports the full size but carries only a
  // short piece of the body.
  EXPECT_LT(lines[0].size(), 300u);
  EXPECT_TRUE(lines[0].starts_with("[DownloadUserDataJob] Error Parse: ####")) << lines[0];
  EXPECT_TRUE(lines[0].ends_with("... (102400 bytes)")) << lines[0];
}

TEST_F(DownloadUserDataJobTest, NothingIsAskedWithoutAnAccountOrAnAddress) {
  // Runs before SignIn, so this job has no account. The second has an account but a file address.
  // Both must still complete, each logging status 0 without reaching the server.
  DownloadUserDataJob anonymous;
  RunToEnd(anonymous);
  SignIn("player-0001");
  settings.cloudSaveBaseUrl = "file:///tmp";
  DownloadUserDataJob unaddressed;
  RunToEnd(unaddressed);
  EXPECT_EQ(server.downloads.load(), 0);
  EXPECT_FALSE(anonymous.Response);
  EXPECT_FALSE(unaddressed.Response);
  EXPECT_EQ(log.Count("[Server] Receive data: 0"), 2);
}

}  // namespace
}  // namespace game::testing
