// SQLite under sustained writes and on a full disk: the journal stays bounded while the file grows,
// and a server on a disk with no room left still starts and answers reads, and takes writes again
// once space returns, by itself.
#include <httplib.h>
#include <sys/mount.h>

#include <gtest/gtest.h>

#include <atomic>
#include <fstream>
#include <thread>

#include <nlohmann/json.hpp>

#include "data/DataTestUtil.h"
#include "server/ServerProcess.h"
#include "server/SqliteStorage.h"

namespace server::testing {
namespace {

using nlohmann::json;
using std::chrono::milliseconds;

TEST(SqliteDurabilityTest, SustainedWritesKeepTheJournalBoundedAndTheFileGrows) {
  game::testing::TempRoot root;
  const auto file = root.Path() / SqliteStorage::kFileName;
  auto wal = file;
  wal += "-wal";
  std::uintmax_t largestWal = 0;
  {
    SqliteStorage storage(file, 4);
    std::atomic<bool> done = false;
    std::thread watcher([&] {
      while (!done) {
        std::error_code error;
        largestWal = std::max(largestWal, std::filesystem::file_size(wal, error) * !error);
        std::this_thread::sleep_for(milliseconds(5));
      }
    });
    // 9,600 records of ~6 KB: without checkpoints the journal passes 57 MB.
    const std::string filler(6000, 'x');
    std::vector<std::thread> writers;
    for (int w = 0; w < 24; ++w) {
      writers.emplace_back([&, w] {
        for (int i = 0; i < 400; ++i) {
          const std::string player = "p" + std::to_string(w) + "-" + std::to_string(i);
          storage.Update(player, [&](const auto&) { return json{{"hint", i}, {"pad", filler}}.dump(); });
        }
      });
    }
    for (auto& t : writers) t.join();
    EXPECT_EQ(json::parse(storage.Load("p3-7")->json)["hint"], 7);
    // A quiet server keeps no journal to speak of.
    std::uintmax_t idleWal = 1;
    for (int i = 0; i < 100 && idleWal > 0; ++i) {
      std::this_thread::sleep_for(milliseconds(20));
      std::error_code error;
      idleWal = std::filesystem::file_size(wal, error) * !error;
    }
    EXPECT_EQ(idleWal, 0u);
    done = true;
    watcher.join();
  }
  EXPECT_LT(largestWal, SqliteStorage::kWalLimitBytes + SqliteStorage::kWalLimitBytes / 2);
  EXPECT_GT(std::filesystem::file_size(file), 9600u * 6000) << "the records are in the file, not the journal";
}

// A tmpfs of its own, so the disk can be filled; mounting needs root.
class FullDiskTest : public ::testing::Test {
 protected:
  void SetUp() override {
    mountPoint = root.Path() / "disk";
    std::filesystem::create_directories(mountPoint);
    if (::mount("tmpfs", mountPoint.c_str(), "tmpfs", 0, "size=24m") != 0) {
      GTEST_SKIP() << "cannot mount a small tmpfs here (needs root): " << std::strerror(errno);
    }
    mounted = true;
  }
  void TearDown() override {
    server.reset();
    if (mounted) ::umount2(mountPoint.c_str(), MNT_DETACH);
  }
  void Start() {
    server.reset();
    server = std::make_unique<ServerProcess>(mountPoint);
    port = server->WaitForPort();
    ASSERT_GT(port, 0) << server->Output();
    // Made on the first start, while there is room; its token outlives the restarts (the key stays).
    if (account.playerId.empty()) account = CreateAccount(port);
    ASSERT_FALSE(account.playerId.empty()) << server->Output();
  }
  httplib::Result Upload(int hint, std::size_t pad = 100) {
    httplib::Client client("127.0.0.1", port);
    const json body = {{"userId", account.playerId},
                       {"override", true},
                       {"data", {{"hint", hint}, {"completedLevelIds", {std::string(pad, 'l')}}}}};
    return client.Post("/user_data/upload", {{"Authorization", Auth()}}, body.dump(), "application/json");
  }
  int StoredHint() {
    httplib::Client client("127.0.0.1", port);
    auto res = client.Get(("/user_data/download?userId=" + account.playerId).c_str(), {{"Authorization", Auth()}});
    return res && res->status == 200 ? json::parse(res->body)["data"]["hint"].get<int>() : -1;
  }
  std::string Auth() const { return account.bearer; }

  game::testing::TempRoot root;
  std::filesystem::path mountPoint;
  bool mounted = false;
  ServerAccount account;
  std::unique_ptr<ServerProcess> server;
  int port = 0;
};

TEST_F(FullDiskTest, StartsAndReadsOnAFullDiskAndWritesAgainWhenSpaceReturns) {
  Start();
  auto first = Upload(3);
  ASSERT_TRUE(first);
  ASSERT_EQ(first->status, 200) << first->body;
  EXPECT_TRUE(std::filesystem::exists(mountPoint / "data" / SqliteStorage::kReserveName));

  // Something else fills the disk.
  const auto filler = mountPoint / "filler";
  {
    std::ofstream out(filler, std::ios::binary);
    const std::string block(64 * 1024, 'f');
    while (out.write(block.data(), block.size()) && out.flush()) {
    }
  }
  // Uploads fail for space soon (some may still fit in free pages); none is lost silently.
  int refused = 0, stored = 3;
  for (int i = 0; i < 200 && refused == 0; ++i) {
    auto res = Upload(10 + i, 20000);
    ASSERT_TRUE(res);
    if (res->status == 503) {
      ++refused;
    } else {
      ASSERT_EQ(res->status, 200) << res->body;
      stored = 10 + i;
    }
  }
  ASSERT_EQ(refused, 1) << "the disk never filled";
  EXPECT_EQ(StoredHint(), stored) << "reads go on";

  // A restart on the full disk: it starts and answers reads, and writes wait.
  Start();
  EXPECT_EQ(StoredHint(), stored);
  auto waiting = Upload(99);
  ASSERT_TRUE(waiting);
  EXPECT_EQ(waiting->status, 503);

  // Space returns: writes resume without anyone's help.
  std::filesystem::remove(filler);
  int status = 0;
  for (int i = 0; i < 100 && status != 200; ++i) {
    std::this_thread::sleep_for(milliseconds(50));
    auto res = Upload(100);
    status = res ? res->status : 0;
  }
  EXPECT_EQ(status, 200);
  EXPECT_EQ(StoredHint(), 100);
  EXPECT_TRUE(std::filesystem::exists(mountPoint / "data" / SqliteStorage::kReserveName));
  EXPECT_NE(server->Output().find("writes resume"), std::string::npos) << server->Output();
}

}  // namespace
}  // namespace server::testing
