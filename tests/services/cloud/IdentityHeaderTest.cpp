/*
 * Runs a download and then an upload against a fake cloud server and compares the Authorization
 * headers it recorded. The jobs get their token through a process-wide base::Locator, so each test
 * sets or clears it before running them, and the fixture clears it afterwards.
 */
#include "platform/SignIn.h"
#include "services/cloud/CloudFixture.h"
#include "services/cloud/DownloadUserDataJob.h"
#include "services/cloud/UploadUserDataJob.h"

namespace game::testing {
namespace {

class FakeTokens final : public platform::IIdentityTokens {
 public:
  std::string IdentityToken(std::string_view playerId) override {
    return playerId == "player-0001" ? "v1.token-of-player-0001.sig" : "";
  }
};

class IdentityHeaderTest : public CloudTest {
 protected:
  void TearDown() override {
    // The locator holds the address of the member `tokens`, so it has to be cleared before the
    // fixture is destroyed.
    base::Locator<platform::IIdentityTokens>::Reset();
    CloudTest::TearDown();
  }
  void RunBoth() {
    DownloadUserDataJob download;
    download.Start();
    ASSERT_TRUE(StepUntil([&] { return download.IsComplete(); }));
    UploadUserDataJob upload(true);
    upload.Start();
    ASSERT_TRUE(StepUntil([&] { return upload.IsComplete(); }));
  }
  FakeTokens tokens;
};

TEST_F(IdentityHeaderTest, BothRequestsCarryTheSignedInPlayersToken) {
  base::Locator<platform::IIdentityTokens>::Set(&tokens);
  SignIn("player-0001");
  RunBoth();
  EXPECT_EQ(server.Authorizations(),
            (std::vector<std::string>{"Bearer v1.token-of-player-0001.sig", "Bearer v1.token-of-player-0001.sig"}));
  for (const auto& e : log.Entries()) EXPECT_EQ(e.message.find("token-of"), std::string::npos) << e.message;
}

TEST_F(IdentityHeaderTest, WithoutATokenTheRequestsStillGoOutAndTheServiceDecides) {
  struct Case {
    const char* name;
    bool provider;
    const char* id;
  };
  for (const Case& c : {Case{"no provider", false, "player-0001"}, Case{"another player", true, "player-0002"}}) {
    SCOPED_TRACE(c.name);
    // A new server per case starts with an empty header list; a shared one would show four entries
    // in the second case.
    FakeCloudServer cloud;
    settings.cloudSaveBaseUrl = cloud.BaseUrl();
    if (c.provider) {
      base::Locator<platform::IIdentityTokens>::Set(&tokens);
    } else {
      base::Locator<platform::IIdentityTokens>::Reset();
    }
    SignIn(c.id);
    log.Clear();
    RunBoth();
    EXPECT_EQ(cloud.Authorizations(), (std::vector<std::string>{"", ""}));
    // The line is expected only when a provider exists but returns an empty token, as for
    // player-0002; with no provider it must be absent.
    EXPECT_EQ(Logged("[Server] No access token"), c.provider);
  }
}

}  // namespace
}  // namespace game::testing
