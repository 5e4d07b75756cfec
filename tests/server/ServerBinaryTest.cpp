// The tessel-server executable: its command line, refusing to start without a key, and stopping
// cleanly on SIGTERM.
#include <httplib.h>

#include <gtest/gtest.h>

#include "data/DataTestUtil.h"
#include "server/ServerProcess.h"

namespace server::testing {
namespace {

TEST(ServerBinaryTest, ServesUntilTerminatedAndLogsItsAddress) {
  game::testing::TempRoot root;
  const auto keys = platform::IdentityKeys::Generate();
  ServerProcess process(root.Path(), keys.publicKey);
  const int port = process.WaitForPort();
  ASSERT_GT(port, 0) << process.Output();
  httplib::Client client("127.0.0.1", port);
  auto res = client.Get("/user_data/download?userId=p");
  ASSERT_TRUE(res);
  EXPECT_EQ(res->status, 401);
  EXPECT_EQ(process.Stop(), 0);
  const std::string out = process.Output();
  EXPECT_NE(out.find("(sqlite, schema 2)"), std::string::npos) << out;
  EXPECT_NE(out.find("[Server] GET /user_data/download 401"), std::string::npos) << out;
  EXPECT_NE(out.find("[Server] Stopped"), std::string::npos) << out;
  EXPECT_TRUE(std::filesystem::exists(root.Path() / "data" / "tessel.sqlite3"));
}

TEST(ServerBinaryTest, BadCommandLinesAndMissingKeysExitWithoutServing) {
  game::testing::TempRoot root;
  const auto keys = platform::IdentityKeys::Generate();
  struct Case {
    const char* name;
    std::vector<std::string> extra;
    int status;
    const char* says;
  };
  const Case cases[] = {
      {"unknown option", {"--verbose", "yes"}, 2, "unknown option --verbose"},
      {"bad threads", {"--threads", "none"}, 2, "--threads wants a positive number"},
      {"missing key file", {"--public-key", (root.Path() / "nope.key").string()}, 1, "No usable public key"},
      {"unknown database", {"--database", "mysql://x"}, 1, "unknown database URL scheme"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ServerProcess process(root.Path() / c.name, keys.publicKey, c.extra);
    EXPECT_EQ(process.Wait(), c.status);
    EXPECT_NE(process.Output().find(c.says), std::string::npos) << process.Output();
  }
}

}  // namespace
}  // namespace server::testing
