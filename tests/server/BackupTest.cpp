// tessel-server backup / restore on both engines: a backup taken while the server takes uploads
// restores into a fresh server that knows every player again (same device secrets, same tokens,
// same cloud records and analytics); and the commands refuse what they must.
#include <sys/stat.h>

#include <gtest/gtest.h>

#include <atomic>
#include <fstream>
#include <map>
#include <thread>

#include <nlohmann/json.hpp>

#include "data/DataTestUtil.h"
#include "server/Backup.h"
#include "server/FreshDatabase.h"
#include "server/ServerProcess.h"
#include "server/Storage.h"

namespace server::testing {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;

struct Player {
  std::string id;
  std::string secret;
  std::string bearer;
};

Player NewPlayer(httplib::Client& client, const std::string& install) {
  auto res = client.Post("/account/create", json{{"installId", install}}.dump(), "application/json");
  if (!res || res->status != 200) return {};
  const json data = json::parse(res->body)["data"];
  return {data["playerId"], data["deviceSecret"], "Bearer " + data["accessToken"].get<std::string>()};
}

int Upload(httplib::Client& client, const Player& p, int hint) {
  const json body = {{"userId", p.id}, {"override", true}, {"data", {{"hint", hint}}}};
  auto res = client.Post("/user_data/upload", {{"Authorization", p.bearer}}, body.dump(), "application/json");
  return res ? res->status : 0;
}

// The stored record's data, or null when there is none or the server refused.
json Download(httplib::Client& client, const std::string& playerId, const std::string& bearer) {
  auto res = client.Get("/user_data/download?userId=" + playerId, {{"Authorization", bearer}});
  if (!res || res->status != 200) return nullptr;
  return json::parse(res->body)["data"];
}

class BackupTest : public EngineTest {
 protected:
  void SetUp() override { MakeDatabases({&_source, &_target}); }
  // The --database arguments of the source or the target database (none on SQLite).
  std::vector<std::string> Database(bool source) const {
    const auto& db = source ? _source : _target;
    if (!db) return {};
    return {"--database", db->Url()};
  }
  std::string TargetUrl() const { return _target ? _target->Url() : ""; }
  ToolRun Tool(const std::string& command, const fs::path& data, bool source, std::vector<std::string> rest) const {
    std::vector<std::string> args = {ServerBinary().string(), command, "--data", data.string()};
    const auto db = Database(source);
    args.insert(args.end(), db.begin(), db.end());
    args.insert(args.end(), rest.begin(), rest.end());
    return RunToEnd(args);
  }

  game::testing::TempRoot root;

 private:
  std::unique_ptr<FreshDatabase> _source;
  std::unique_ptr<FreshDatabase> _target;
};

TEST_P(BackupTest, ABackupTakenUnderLoadBringsEveryPlayerBackInAFreshServer) {
  const fs::path sourceData = root.Path() / "a" / "data";
  const fs::path targetData = root.Path() / "b" / "data";
  const fs::path backup = root.Path() / "tessel.backup";
  std::vector<Player> players;
  Player busy;
  std::atomic<int> busyAcked = 0;
  int ackedBefore = 0;
  int ackedAfter = 0;
  {
    ServerProcess server(root.Path() / "a", Database(true));
    const int port = server.WaitForPort();
    ASSERT_GT(port, 0) << server.Output();
    httplib::Client client("127.0.0.1", port);
    for (int i = 0; i < 5; ++i) {
      players.push_back(NewPlayer(client, "install-" + std::to_string(i)));
      ASSERT_FALSE(players.back().id.empty());
      ASSERT_EQ(Upload(client, players.back(), 10 + i), 200);
      json items = json::array();
      for (int k = 0; k <= i; ++k)
        items.push_back({{"kind", "event"}, {"name", "win_game"}, {"value", std::to_string(k)}});
      auto res = client.Post("/analytics/events", {{"Authorization", players.back().bearer}},
                             json{{"items", items}}.dump(), "application/json");
      ASSERT_TRUE(res && res->status == 200) << (res ? res->body : "no answer");
    }
    busy = NewPlayer(client, "install-busy");
    ASSERT_FALSE(busy.id.empty());

    // One player keeps uploading while the backup runs.
    std::atomic<bool> stop = false;
    std::thread writer([&] {
      httplib::Client own("127.0.0.1", port);
      for (int hint = 1; !stop; ++hint) {
        if (Upload(own, busy, hint) == 200) busyAcked = hint;
      }
    });
    while (busyAcked < 5) std::this_thread::sleep_for(std::chrono::milliseconds(2));
    ackedBefore = busyAcked;
    const ToolRun run = Tool("backup", sourceData, true, {"--out", backup.string()});
    ackedAfter = busyAcked;
    stop = true;
    writer.join();
    ASSERT_EQ(run.status, 0) << run.output;
  }
  struct stat info {};
  ASSERT_EQ(::stat(backup.c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0600u) << "a backup holds the device secrets' hashes";
  EXPECT_FALSE(fs::exists(backup.string() + ".partial"));

  // The keys are not in the backup: they come along as a folder.
  fs::create_directories(targetData);
  fs::copy(sourceData / "keys", targetData / "keys", fs::copy_options::recursive);
  ToolRun run = Tool("restore", targetData, false, {"--in", backup.string()});
  ASSERT_EQ(run.status, 0) << run.output;
  run = Tool("restore", targetData, false, {"--in", backup.string()});
  EXPECT_EQ(run.status, 1) << "a second restore would overwrite the first";
  EXPECT_NE(run.output.find("--force"), std::string::npos) << run.output;
  run = Tool("restore", targetData, false, {"--in", backup.string(), "--force"});
  ASSERT_EQ(run.status, 0) << run.output;

  {
    ServerProcess server(root.Path() / "b", Database(false), /*makeKey=*/false);
    const int port = server.WaitForPort();
    ASSERT_GT(port, 0) << server.Output();
    httplib::Client client("127.0.0.1", port);
    for (std::size_t i = 0; i < players.size(); ++i) {
      const Player& p = players[i];
      EXPECT_EQ(Download(client, p.id, p.bearer).value("hint", -1), 10 + static_cast<int>(i)) << "old token, " << i;
      auto res = client.Post("/account/token", json{{"deviceSecret", p.secret}}.dump(), "application/json");
      ASSERT_TRUE(res && res->status == 200) << i << ": " << (res ? res->body : "no answer");
      const json data = json::parse(res->body)["data"];
      EXPECT_EQ(data["playerId"], p.id);
      const json record = Download(client, p.id, "Bearer " + data["accessToken"].get<std::string>());
      EXPECT_EQ(record.value("hint", -1), 10 + static_cast<int>(i)) << "new token, " << i;
    }
    const int restored = Download(client, busy.id, busy.bearer).value("hint", -1);
    EXPECT_GE(restored, ackedBefore) << "what was acknowledged before the backup started is in it";
    EXPECT_LE(restored, ackedAfter + 1);
    EXPECT_EQ(Upload(client, players[0], 99), 200);
  }

  auto storage = OpenStorage(targetData, TargetUrl(), 1);
  std::map<std::string, int> events;
  for (const auto& row : storage->ReadAll(TelemetryStream::Analytics)) ++events[row.player];
  for (std::size_t i = 0; i < players.size(); ++i) {
    EXPECT_EQ(events["player:" + players[i].id], static_cast<int>(i) + 1) << i;
  }
}

INSTANTIATE_TEST_SUITE_P(Engines, BackupTest, ::testing::Values("sqlite", "postgresql"));

TEST(BackupCommandTest, RefusesWhatItCannotDoWithoutLeakingThePassword) {
  game::testing::TempRoot root;
  const std::string bin = ServerBinary().string();
  const std::string data = (root.Path() / "data").string();
  const std::string notBackup = (root.Path() / "notes.txt").string();
  std::ofstream(notBackup) << "not a database\n";
  {
    ServerProcess server(root.Path());  // leaves a SQLite database with its schema in data
    ASSERT_GT(server.WaitForPort(), 0) << server.Output();
  }
  const std::string sqliteBackup = (root.Path() / "ok.backup").string();
  ASSERT_EQ(RunToEnd({bin, "backup", "--data", data, "--out", sqliteBackup}).status, 0);

  const std::string secretUrl = "postgresql://tessel:hunter2secret@127.0.0.1:1/tessel";
  struct Case {
    std::vector<std::string> args;
    int status;
    std::string says;
  };
  const std::vector<Case> cases = {
      {{"backup", "--data", data}, 2, "needs --out"},
      {{"restore", "--data", data}, 2, "needs --in"},
      {{"backup", "--data", data, "--in", sqliteBackup}, 2, "unknown option --in"},
      {{"backup", "--data", (root.Path() / "none").string(), "--out", notBackup + ".2"}, 1, "no database"},
      {{"restore", "--data", (root.Path() / "fresh").string(), "--in", notBackup}, 1, "not a SQLite backup"},
      {{"restore", "--data", (root.Path() / "fresh").string(), "--in", notBackup + ".none"}, 1, "no backup at"},
      {{"restore", "--data", data, "--in", sqliteBackup}, 1, "--force"},
      {{"restore", "--database", secretUrl, "--in", sqliteBackup}, 1, "not a PostgreSQL backup"},
      {{"backup", "--database", secretUrl, "--out", notBackup + ".3"}, 1, "pg_dump"},
      {{"backup", "--database", "mysql://x", "--out", notBackup + ".4"}, 1, "unknown database URL"},
  };
  for (const auto& c : cases) {
    std::vector<std::string> args = {bin};
    args.insert(args.end(), c.args.begin(), c.args.end());
    const ToolRun run = RunToEnd(args);
    EXPECT_EQ(run.status, c.status) << c.args[0] << " " << c.says << ": " << run.output;
    EXPECT_NE(run.output.find(c.says), std::string::npos) << run.output;
    EXPECT_EQ(run.output.find("hunter2secret"), std::string::npos) << run.output;
  }
  EXPECT_FALSE(fs::exists(notBackup + ".3")) << "a failed backup leaves nothing behind";
  EXPECT_FALSE(fs::exists(notBackup + ".3.partial"));
  EXPECT_TRUE(RunToEnd({bin, "restore", "--data", (root.Path() / "fresh").string(), "--in", sqliteBackup}).status == 0);
}

TEST(BackupCommandTest, MessagesShowTheUrlWithoutItsPassword) {
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"postgresql://tessel:s3cret@db:5432/tessel", "postgresql://tessel:***@db:5432/tessel"},
      {"postgres://u:p%40ss@h/db?sslmode=require", "postgres://u:***@h/db?sslmode=require"},
      {"postgresql://u@h/db?password=s3cret&sslmode=require", "postgresql://u@h/db?password=***&sslmode=require"},
      {"postgresql://u:pa/ss@h/db", "postgresql://u:***@h/db"},
      {"postgresql://u@h/db", "postgresql://u@h/db"},
      {"postgresql://h:5432/db", "postgresql://h:5432/db"},
      {"host=h password=s3cret", "(connection string)"},
  };
  for (const auto& [url, shown] : cases) EXPECT_EQ(RedactUrl(url), shown) << url;
}

}  // namespace
}  // namespace server::testing
