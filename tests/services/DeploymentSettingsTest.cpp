#include "services/DeploymentSettings.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "BuildInfo.h"
#include "base/Locator.h"
#include "base/Log.h"

namespace game {
namespace {

TEST(DeploymentSettings, ShippedFileNamesEveryPageAndBadFilesLeaveValuesEmpty) {
  base::Log::SetStderr(false);
  {
    base::LogCapture log;
    auto s = DeploymentSettings::Load(std::filesystem::path(tessel::build::kAssetsDir) / "config/settings.json");
    EXPECT_EQ(log.Count("[Settings]"), 0);
    for (const std::string* value : {&s.cloudSaveBaseUrl, &s.iosStoreUrl, &s.androidStoreUrl, &s.shareLink,
                                     &s.supportEmail, &s.website, &s.privacyUrl})
      EXPECT_FALSE(value->empty());
  }
  const auto path = std::filesystem::temp_directory_path() / "tessel_settings_test.json";
  std::ofstream(path)
      << R"({"privacyUrl": 42, "website": "https://w.example", "adUnitIds": {"rewarded": "r1", "x": 3}})";
  base::LogCapture log;
  auto s = DeploymentSettings::Load(path);
  EXPECT_TRUE(log.Contains("privacyUrl is not text"));
  EXPECT_EQ(s.privacyUrl, "");
  EXPECT_EQ(s.website, "https://w.example");
  EXPECT_EQ(s.adUnitIds.size(), 1u);
  std::ofstream(path) << "{ truncated";
  EXPECT_EQ(DeploymentSettings::Load(path).website, "");
  EXPECT_TRUE(log.Contains("unreadable deployment settings"));
}

TEST(DeploymentSettings, ServerPathsBecomeAddressesOnThePagesOrigin) {
  DeploymentSettings s;
  s.cloudSaveBaseUrl = "/api";
  s.remoteConfigUrl = "/api/remote_config";
  s.analyticsUrl = "https://elsewhere.example/events";
  s.crashReportsUrl = "//cdn.example/crash";
  s.website = "/about";
  DeploymentSettings untouched = s;
  untouched.ResolveServerPaths("");
  EXPECT_EQ(untouched.cloudSaveBaseUrl, "/api");

  s.ResolveServerPaths("http://127.0.0.1:8080/");
  EXPECT_EQ(s.cloudSaveBaseUrl, "http://127.0.0.1:8080/api");
  EXPECT_EQ(s.remoteConfigUrl, "http://127.0.0.1:8080/api/remote_config");
  EXPECT_EQ(s.analyticsUrl, "https://elsewhere.example/events") << "absolute addresses stay";
  EXPECT_EQ(s.crashReportsUrl, "//cdn.example/crash") << "another host, not a path";
  EXPECT_EQ(s.website, "/about") << "only the server's addresses";
}

}  // namespace
}  // namespace game
