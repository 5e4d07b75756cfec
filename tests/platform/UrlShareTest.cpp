/*
 * Checks that opening a link or sharing something leaves both a record and a log line, and that
 * the application info follows its overrides. The state is static, so each test clears or restores
 * what it uses.
 */
#include <gtest/gtest.h>

#include "base/Log.h"
#include "platform/AppInfo.h"
#include "platform/Share.h"
#include "platform/Url.h"
#include "BuildInfo.h"

using namespace platform;

namespace {

TEST(UrlShareTest, RequestsAreRecordedAndLogged) {
  base::Log::SetStderr(false);
  // Both records are shared by the process, so requests from earlier tests would upset the counts.
  Url::ClearOpened();
  Share::ClearRequests();
  base::LogCapture capture;
  Url::Open("https://example.org/a?b=c");
  Share::ShareText("I solved it!");
  Share::ShareFile("/tmp/shot.png", "Look");
  ASSERT_EQ(Url::Opened(), std::vector<std::string>{"https://example.org/a?b=c"});
  auto shares = Share::Requests();
  ASSERT_EQ(shares.size(), 2u);
  EXPECT_EQ(shares[0].text, "I solved it!");
  // A text share carries no file.
  EXPECT_TRUE(shares[0].file.empty());
  EXPECT_EQ(shares[1].file, "/tmp/shot.png");
  EXPECT_TRUE(capture.Contains("[Url] Open: https://example.org/a?b=c"));
  EXPECT_TRUE(capture.Contains("[Share] File: /tmp/shot.png"));
}

TEST(AppInfoTest, VersionAndPlatform) {
  EXPECT_EQ(AppInfo::VersionText(), tessel::build::kVersionText);
  EXPECT_EQ(AppInfo::BuildNumber(), tessel::build::kBuildNumber);
  AppInfo::SetVersionTextOverride("9.9.9");
  EXPECT_EQ(AppInfo::VersionText(), "9.9.9");
  // An empty override brings the built-in version back.
  AppInfo::SetVersionTextOverride("");
  EXPECT_EQ(AppInfo::VersionText(), tessel::build::kVersionText);

  EXPECT_EQ(AppInfo::PlatformName(), "Linux");
  AppInfo::SetHeadless(true);
  EXPECT_EQ(AppInfo::PlatformName(), "Headless");
  EXPECT_FALSE(AppInfo::IsMobile());
  // Later tests in this process would otherwise see the headless platform.
  AppInfo::SetHeadless(false);
}

}  // namespace
