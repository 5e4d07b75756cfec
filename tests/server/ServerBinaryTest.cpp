// The tessel-server executable: its command line, refusing to start without a key, and stopping
// cleanly on SIGTERM.
#include <httplib.h>

#include <gtest/gtest.h>

#include "data/DataTestUtil.h"
#include <cstdio>
#include <fstream>
#include <thread>

#include <nlohmann/json.hpp>

#include "server/Migrations.h"
#include "server/ServerProcess.h"

namespace server::testing {
namespace {

// Runs the built server as a child process and judges it from outside, by its HTTP replies, exit
// status and collected output. A test that talks to it first needs WaitForPort, because the server
// picks the port itself. Log lines are checked after Stop, which joins the output reader, so the
// text is complete by then. Keys, database and remote config document live under a temp root made
// for each test, which is also how a second run or the report tool gets at what an earlier run
// left.
TEST(ServerBinaryTest, ServesUntilTerminatedAndLogsItsAddress) {
  game::testing::TempRoot root;
  ServerProcess process(root.Path());
  const int port = process.WaitForPort();
  ASSERT_GT(port, 0) << process.Output();
  httplib::Client client("127.0.0.1", port);
  auto res = client.Get("/user_data/download?userId=p");
  ASSERT_TRUE(res);
  EXPECT_EQ(res->status, 401);
  // Stop gives 0 only when the process exits by itself with that status after SIGTERM; death by
  // the signal would give -1.
  EXPECT_EQ(process.Stop(), 0);
  const std::string out = process.Output();
  EXPECT_NE(out.find("(sqlite, schema " + std::to_string(kSchemaVersion) + ")"), std::string::npos) << out;
  EXPECT_NE(out.find("[Server] GET /user_data/download 401"), std::string::npos) << out;
  EXPECT_NE(out.find("[Server] Stopped"), std::string::npos) << out;
  EXPECT_TRUE(std::filesystem::exists(root.Path() / "data" / "tessel.sqlite3"));
}

TEST(ServerBinaryTest, TheSigningKeyIsPrivateAndAppearsInNoOutput) {
  game::testing::TempRoot root;
  const auto data = root.Path() / "data";
  // The key goes into the same data folder that ServerProcess passes as --data, so the server
  // started below with makeKey false signs with this very key.
  const ToolRun keygen = RunToEnd({ServerBinary().string(), "keygen", "--data", data.string()});
  ASSERT_EQ(keygen.status, 0) << keygen.output;
  std::filesystem::path file;
  // The key file's name is not known here, so the folder is listed and the last entry kept; an
  // empty folder leaves the path empty.
  for (const auto& entry : std::filesystem::directory_iterator(data / "keys")) file = entry.path();
  ASSERT_FALSE(file.empty());
  // Masking with all and comparing for equality means one extra bit for group or others, or an
  // execute bit, fails.
  EXPECT_EQ(std::filesystem::status(file).permissions() & std::filesystem::perms::all,
            std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
  std::ifstream in(file);
  const auto key = nlohmann::json::parse(in, nullptr, false);
  const std::string seed = key.value("seed", "");
  // The leak search below depends on this length: an empty seed would give it no window to look
  // for, and it would pass without checking anything.
  ASSERT_EQ(seed.size(), 64u);

  // A serving run that signs and checks tokens.
  ServerProcess process(root.Path(), {}, false);
  const int port = process.WaitForPort();
  ASSERT_GT(port, 0) << process.Output();
  const ServerAccount account = CreateAccount(port);
  ASSERT_FALSE(account.playerId.empty());
  httplib::Client client("127.0.0.1", port);
  ASSERT_TRUE(client.Get("/user_data/download?userId=" + account.playerId, {{"Authorization", account.bearer}}));
  EXPECT_EQ(process.Stop(), 0);
  for (const std::string& out : {keygen.output, process.Output()}) {
    // Any 16 hex digits of the seed in a row would be a leak.
    for (std::size_t at = 0; at + 16 <= seed.size(); at += 8) {
      // The windows start at 0, 8 and so on up to 48, seven in all, so a leaked run of 23 digits
      // or more covers at least one of them whole.
      EXPECT_EQ(out.find(seed.substr(at, 16)), std::string::npos) << out;
    }
  }
}

TEST(ServerBinaryTest, BadCommandLinesAndMissingKeysExitWithoutServing) {
  game::testing::TempRoot root;
  // In this table status 2 goes with an option that is unknown or out of range, and 1 with
  // well-formed options whose document or database URL is refused. The text in says only has to
  // occur somewhere in the output.
  struct Case {
    const char* name;
    std::vector<std::string> extra;
    int status;
    const char* says;
  };
  const auto badDocument = root.Path() / "bad_remote_config.json";
  std::ofstream(badDocument) << R"({"ingame_heart_configs": {"newGame": "lots"}})";
  const auto overflowing = root.Path() / "overflowing_remote_config.json";
  // The largest signed 32-bit value still reads as a number, so it is the 0..999 bound that has to
  // refuse it.
  std::ofstream(overflowing) << R"({"ingame_hint_configs": {"dailyRewardHints": [2147483647]}})";
  const Case cases[] = {
      {"unreadable remote config", {"--remote-config", badDocument.string()}, 1, "refused: ingame_heart_configs"},
      {"remote value out of bounds",
       {"--remote-config", overflowing.string()},
       1,
       "refused: ingame_hint_configs: dailyRewardHints: amount 2147483647 is outside 0..999"},
      {"unknown option", {"--verbose", "yes"}, 2, "unknown option --verbose"},
      {"bad threads", {"--threads", "none"}, 2, "--threads wants a positive number"},
      {"no writers", {"--db-writers", "0"}, 2, "--db-writers wants a positive number"},
      {"too many readers", {"--db-readers", "65"}, 2, "--db-writers, --db-readers and --io-threads take at most 64"},
      {"too many I/O threads", {"--io-threads", "1000"}, 2, "take at most 64"},
      {"batch too large", {"--db-batch", "20000"}, 2, "--db-batch takes at most 10000"},
      {"unknown database", {"--database", "mysql://x"}, 1, "unknown database URL scheme"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A folder per case keeps one case's data from another. The names hold spaces, and one a
    // slash, which simply makes a nested folder.
    ServerProcess process(root.Path() / c.name, c.extra);
    // Wait sends no signal, so each case must make the server exit by itself.
    EXPECT_EQ(process.Wait(), c.status);
    EXPECT_NE(process.Output().find(c.says), std::string::npos) << process.Output();
  }
  // No key: nothing to sign with, so no start.
  ServerProcess keyless(root.Path() / "keyless", {}, false);
  EXPECT_EQ(keyless.Wait(), 1);
  EXPECT_NE(keyless.Output().find("no signing key in"), std::string::npos) << keyless.Output();
}

TEST(ServerBinaryTest, PicksUpAnEditedDocumentAndReportsWhatItStored) {
  game::testing::TempRoot root;
  const auto document = root.Path() / "remote_config.json";
  std::ofstream(document) << R"({"rate_config": {"minWinGame": 10}})";
  ServerProcess process(root.Path(), {"--remote-config", document.string()});
  const int port = process.WaitForPort();
  ASSERT_GT(port, 0) << process.Output();
  httplib::Client client("127.0.0.1", port);
  auto res = client.Get("/remote_config");
  ASSERT_TRUE(res);
  // The value of rate_config is a string that holds JSON, hence the second parse.
  EXPECT_EQ(nlohmann::json::parse(nlohmann::json::parse(res->body)["rate_config"].get<std::string>())["minWinGame"], 10)
      << res->body;
  // An edit that does not read is refused; the next good one is served.
  std::this_thread::sleep_for(std::chrono::milliseconds(1100));
  std::ofstream(document) << R"({"rate_config": {"minWinGame": "x"}})";
  res = client.Get("/remote_config");
  ASSERT_TRUE(res);
  // The refused edit must leave the earlier value, 10, in service.
  EXPECT_EQ(res->body.find("\"x\""), std::string::npos) << res->body;
  EXPECT_NE(res->body.find("10"), std::string::npos) << res->body;
  std::this_thread::sleep_for(std::chrono::milliseconds(1100));
  // This document leaves rate_config out, so the minWinGame looked for below cannot come from it.
  std::ofstream(document) << R"({"ingame_heart_configs": {"newGame": [{"size": 10, "heart": 1000000000}]}})";
  res = client.Get("/remote_config");
  ASSERT_TRUE(res);
  EXPECT_EQ(res->body.find("1000000000"), std::string::npos) << res->body;
  EXPECT_NE(res->body.find("minWinGame"), std::string::npos) << res->body;
  std::this_thread::sleep_for(std::chrono::milliseconds(1100));
  std::ofstream(document) << R"({"rate_config": {"minWinGame": 33}})";
  res = client.Get("/remote_config");
  ASSERT_TRUE(res);
  EXPECT_NE(res->body.find("33"), std::string::npos) << res->body;

  // Both events share one installId, so the report counts one player. Only the screen_view names
  // animals; the win carries just its level, yet must be counted under animals.
  const std::string batch =
      R"({"installId": "abc", "items": [{"kind": "event", "name": "screen_view", "value": "ingame-animals"},
          {"kind": "event", "name": "win_game", "parameter": "level", "value": "10_cat"}]})";
  res = client.Post("/analytics/events", batch, "application/json");
  ASSERT_TRUE(res);
  EXPECT_EQ(res->status, 200) << res->body;
  // Stop returns after the server has exited, so the report below reads a folder this server no
  // longer writes to.
  EXPECT_EQ(process.Stop(), 0);

  // popen reads only stdout, so stderr is folded in to show up in the failure messages; the quotes
  // keep the path one argument.
  const std::string command = ServerBinary().string() + " report --data '" + (root.Path() / "data").string() + "' 2>&1";
  FILE* pipe = ::popen(command.c_str(), "r");
  ASSERT_TRUE(pipe);
  std::string report;
  char buffer[256];
  while (std::fgets(buffer, sizeof buffer, pipe)) report += buffer;
  EXPECT_EQ(::pclose(pipe), 0) << report;
  EXPECT_NE(report.find("players     1"), std::string::npos) << report;
  EXPECT_NE(report.find("wins        animals 1"), std::string::npos) << report;
}

}  // namespace
}  // namespace server::testing
