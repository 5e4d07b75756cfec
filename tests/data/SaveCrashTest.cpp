// A save killed at any moment leaves the record file whole: the old version or the new one.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <random>
#include <thread>

#include "data/DataSystem.h"
#include "data/DataTestUtil.h"
#include "records/JsonDataSerializer.h"
#include "records/UserInventoryData.h"
#include "platform/Files.h"

namespace game {
namespace {

namespace Files = platform::Files;

[[noreturn]] void SaveForever(const std::filesystem::path& root) {
  base::Log::SetStderr(false);
  DataSystem data(root);
  data.Load();
  auto& inventory = data.Get<UserInventoryData>();
  // A big record makes each write long enough to be interrupted half-way.
  if (inventory.completedLevelIds.empty()) {
    for (int i = 0; i < 20000; ++i) inventory.completedLevelIds.push_back("level-" + std::to_string(i));
  }
  for (;;) {
    inventory.hint = inventory.Version;
    inventory.Save();
  }
}

TEST(SaveCrashTest, KilledSavesNeverLeaveADamagedFile) {
  base::Log::SetStderr(false);
  testing::TempRoot root;
  const auto file = root.Shared() / UserInventoryData::kFullName;
  std::mt19937 random(std::random_device{}());
  int lastVersion = 0;
  for (int round = 0; round < 8; ++round) {
    pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) SaveForever(root.Path());

    // Meanwhile read the file as another process would: every read must see a whole record.
    int reads = 0;
    int broken = 0;
    auto version = [&]() -> int {
      if (!Files::Exists(file)) return 0;
      ++reads;
      std::string bytes = Files::ReadBytes(file);
      if (!Json::accept(bytes)) {
        ++broken;
        return 0;
      }
      return Json::parse(bytes).value("Version", 0);
    };
    // Let this child save at least once, then kill it at a random moment of its loop.
    const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (version() <= lastVersion && std::chrono::steady_clock::now() < giveUp) {
      std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    const auto deadline = std::chrono::steady_clock::now() +
                          std::chrono::microseconds(std::uniform_int_distribution<int>(5000, 40000)(random));
    while (std::chrono::steady_clock::now() < deadline) version();
    ::kill(child, SIGKILL);
    EXPECT_EQ(broken, 0) << "of " << reads << " reads in round " << round;
    int status = 0;
    ::waitpid(child, &status, 0);
    ASSERT_TRUE(WIFSIGNALED(status));

    DataSystem data(root.Path());
    base::LogCapture capture;
    data.Load();
    EXPECT_EQ(capture.Count("", base::LogLevel::Warning), 0) << "round " << round;
    EXPECT_EQ(Files::ListFiles(root.Shared()).size(), 1u) << "a temporary file was left behind";
    auto& inventory = data.Get<UserInventoryData>();
    EXPECT_GE(inventory.Version, lastVersion) << "round " << round;
    EXPECT_EQ(inventory.hint, inventory.Version - 1);  // the file is one save, not a mix of two
    EXPECT_EQ(inventory.completedLevelIds.size(), 20000u);
    lastVersion = inventory.Version;
  }
  EXPECT_GE(lastVersion, 8);  // every round was killed while saving
}

}  // namespace
}  // namespace game
