// Saves through the writer thread: the latest state reaches the file, piled-up saves collapse into
// one write, and a steady save allocates nothing on the saving thread.
#include "data/RecordWriter.h"

#include <gtest/gtest.h>

#include "core/Runner.h"
#include "game/Signals.h"
#include "data/DataSystem.h"
#include "data/DataTestUtil.h"
#include "records/JsonDataSerializer.h"
#include "records/UserInventoryData.h"
#include "data/UserSettingData.h"
#include "platform/Files.h"

namespace game {
namespace {

// Makes 200 saves with no pause between them, flushes, then compares counters and file content.
// Saves are counted when queued and writes when done, so the gap between the two differences is
// the number of saves that were absorbed into a later write.
TEST(RecordWriterTest, ManySavesEndWithTheLatestOnDiskInFewerWrites) {
  base::Log::SetStderr(false);
  testing::TempRoot root;
  DataSystem data(root.Path());
  data.Load();
  auto& inventory = data.Get<UserInventoryData>();
  // The long list makes each write slow enough for later saves to pile up behind it.
  for (int i = 0; i < 2000; ++i) inventory.completedLevelIds.push_back("level-" + std::to_string(i));
  RecordWriter& writer = RecordWriter::Instance();
  // The writer is one instance shared by the whole process, so its counters may already be above
  // zero. Only differences from these two values mean anything.
  const auto writes0 = writer.WritesDone(), saves0 = writer.SavesQueued();
  for (int i = 0; i < 200; ++i) {
    inventory.hint = i;
    inventory.Save();
  }
  data.Flush();
  EXPECT_TRUE(writer.Idle());
  EXPECT_EQ(writer.SavesQueued() - saves0, 200u);
  EXPECT_LT(writer.WritesDone() - writes0, 200u) << "saves made while a write runs collapse";
  EXPECT_GE(writer.WritesDone() - writes0, 1u);
  const Json file = Json::parse(platform::Files::ReadText(root.Shared() / UserInventoryData::kFullName));
  // The last loop value is 199. Version counts Save calls and not writes, so it reaches 200
  // although fewer writes ran.
  EXPECT_EQ(file["hint"], 199);
  EXPECT_EQ(file["Version"], 200);
  EXPECT_EQ(file["completedLevelIds"].size(), 2000u);
  EXPECT_EQ(inventory.completedLevelIds.size(), 2000u) << "the record itself is untouched";
}

TEST(RecordWriterTest, CopiesReuseTheSnapshotAndCrossClassCopiesAreRefused) {
  UserInventoryData a, b;
  a.completedLevelIds = {"x", "y"};
  a.hint = 5;
  ASSERT_TRUE(a.CopyInto(b));
  EXPECT_EQ(b.completedLevelIds, a.completedLevelIds);
  EXPECT_EQ(b.hint, 5);
  auto snapshot = a.Snapshot();
  ASSERT_NE(snapshot, nullptr);
  // Comparing the serialized text covers every written member at once, without listing them here.
  EXPECT_EQ(JsonDataSerializer().Serialize(*snapshot), JsonDataSerializer().Serialize(a));
  UserSettingData other;
  EXPECT_FALSE(a.CopyInto(other));
}

TEST(RecordWriterTest, AFailedWriteIsReportedOnTheMainThread) {
  base::Log::SetStderr(false);
  base::LogCapture log;
  testing::TempRoot root;
  DataSystem data(root.Path());
  data.Load();
  // A folder that is not empty holds the record's name, so the write can never land (as on a
  // read-only or full disk, but whoever runs the test).
  platform::Files::CreateFolders(root.Shared() / UserInventoryData::kFullName / "in-the-way");
  std::vector<std::string> failed;
  // The listener only collects file names, which lets the test see when the signal arrives and not
  // just that it does.
  auto listener = [&](const RecordSaveFailedSignal& s) { failed.push_back(s.fileName); };
  base::Delegate<void(const RecordSaveFailedSignal&)> bound(&failed, listener);
  base::Connection connection = core::SignalHub::Bind<RecordSaveFailedSignal>(bound);
  data.Get<UserInventoryData>().Save();
  data.Get<UserInventoryData>().Save();
  // Without this Flush the next check could pass simply because no write had been tried yet.
  data.Flush();
  EXPECT_TRUE(failed.empty()) << "nothing is emitted from the writer thread";
  // The failure is handed to the main thread's queue, and the signal goes out when that queue is
  // pumped.
  core::Runner::Core().PumpMainThread();
  ASSERT_FALSE(failed.empty());
  // The two saves may collapse into one write or run as two, so the number of reports is left open
  // and only the names are checked.
  for (const auto& name : failed) EXPECT_EQ(name, UserInventoryData::kFullName);
  EXPECT_TRUE(log.Contains("[DataSystem] Can not save"));
}

// The browser's way: saves wait for idle time, collapse while they wait, and a Flush (a pause, a scene
// change) or the end of idle writing never leaves one behind.
TEST(RecordWriterTest, IdleWritesWaitUntilWrittenOrFlushed) {
  base::Log::SetStderr(false);
  testing::TempRoot root;
  DataSystem data(root.Path());
  data.Load();
  RecordWriter& writer = RecordWriter::Instance();
  data.Flush();
  const auto file = root.Shared() / UserInventoryData::kFullName;
  auto hintOnDisk = [&] { return Json::parse(platform::Files::ReadText(file))["hint"].get<int>(); };
  auto& inventory = data.Get<UserInventoryData>();
  // Puts a known value on disk before idle writing starts. The first step compares the file
  // against it.
  inventory.hint = 1;
  inventory.Save();
  data.Flush();
  ASSERT_EQ(hintOnDisk(), 1);

  struct Step {
    const char* how;
    void (*finish)(RecordWriter&);
  };
  const Step steps[] = {
      {"written in idle time", [](RecordWriter& w) { EXPECT_FALSE(w.WriteWaiting()) << "nothing saved meanwhile"; }},
      {"flushed", [](RecordWriter& w) { w.Flush(); }},
      {"idle writing ended",
       [](RecordWriter& w) {
         w.SetIdleWrites(false);
         w.Flush();
       }},
  };
  // The hint runs on across the steps: the file holds 1, 4 and 7 before each finish, and 4, 7 and
  // 10 after it.
  int hint = 1;
  for (const Step& step : steps) {
    writer.SetIdleWrites(true);
    const auto writes0 = writer.WritesDone();
    for (int i = 0; i < 3; ++i) {
      inventory.hint = ++hint;
      inventory.Save();
    }
    EXPECT_FALSE(writer.Idle()) << step.how;
    EXPECT_EQ(writer.WritesDone(), writes0) << step.how << ": nothing written in the frame that saved";
    EXPECT_EQ(hintOnDisk(), hint - 3) << step.how;
    step.finish(writer);
    EXPECT_TRUE(writer.Idle()) << step.how;
    EXPECT_EQ(writer.WritesDone() - writes0, 1u) << step.how << ": the waiting saves collapse into one write";
    EXPECT_EQ(hintOnDisk(), hint) << step.how;
  }
  // The mode belongs to the shared writer and would carry over into other tests. The last step has
  // already switched it off, so this also covers switching it off twice.
  writer.SetIdleWrites(false);
  EXPECT_FALSE(writer.WriteWaiting()) << "nothing waits outside idle writing";
}

}  // namespace
}  // namespace game
