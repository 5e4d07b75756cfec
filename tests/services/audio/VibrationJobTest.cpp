/*
 * Sends game signals to the vibration job and reads what reaches a recording vibrator. Cell
 * selection signals are answered at once, while mistakes and losing wait for the next frame. The
 * fixture turns the recorded requests into a string of "t" and "b", so a test can compare a whole
 * gesture in one line. The job keeps the last end cell between signals, which decides whether a
 * move or an exit is felt.
 */
#include "services/audio/VibrationJob.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "base/Log.h"
#include "core/Runner.h"
#include "data/UserSettingData.h"
#include "engine/Application.h"
#include "platform/desktop/LocalVibrator.h"

namespace game {
namespace {

using Kind = platform::LocalVibrator::Request::Kind;

class VibrationJobTest : public ::testing::Test {
 protected:
  void SetUp() override {
    base::Log::SetStderr(false);
    app.Start();
    core::Runner::InitRunner();
    Use(platform::VibratorPlatform::Android);
  }
  void TearDown() override { platform::SetVibrator(nullptr); }

  // Installs a vibrator and starts a fresh job on it. Assigning the new job destroys the earlier
  // one, so a test that calls this again has a single job listening.
  void Use(platform::VibratorPlatform kind) {
    auto local = std::make_unique<platform::LocalVibrator>(platform::LocalVibrator::Config{.platform = kind});
    // Taken before the move below, which leaves the local pointer empty. The platform layer owns
    // the object, so this is valid only until the next SetVibrator.
    vibrator = local.get();
    platform::SetVibrator(std::move(local));
    job = std::make_unique<VibrationJob>(&settings);
    job->Start();
  }

  // "t" for a tick, "b" for a buzz, per request since the last call.
  std::string Take() {
    std::string out;
    for (const auto& r : vibrator->Requests()) {
      switch (r.kind) {
        case Kind::OneShot:
        // On Android the two are told apart by length: 2 ms is a tick and 5 ms a buzz. Any other
        // length gives "?", which makes the comparison fail visibly.
        case Kind::Vibrate: out += r.milliseconds == 2 ? "t" : r.milliseconds == 5 ? "b" : "?"; break;
        case Kind::HapticPeek: out += "t"; break;
        case Kind::HapticPop: out += "b"; break;
      }
    }
    vibrator->ClearRequests();
    return out;
  }

  engine::HeadlessApp app{540, 960};
  UserSettingData settings;
  platform::LocalVibrator* vibrator = nullptr;
  std::unique_ptr<VibrationJob> job;
};

TEST_F(VibrationJobTest, DragTicksPerNewEndCellAndLeavingTheBoardBuzzesOnce) {
  settings.enableSelectionVibration = true;
  SignalHub::Emit(CellSelectionBegan{{1, 1}});
  EXPECT_EQ(Take(), "t");
  SignalHub::Emit(CellSelectionMoved{{1, 1}});  // same cell
  SignalHub::Emit(CellSelectionMoved{{2, 1}});
  SignalHub::Emit(CellSelectionMoved{{3, 1}});
  SignalHub::Emit(CellSelectionMoved{{2, 1}});  // back again is a change too
  // From (1,1), the repeated cell is silent and the moves to (2,1), (3,1) and back to (2,1) tick
  // once each.
  EXPECT_EQ(Take(), "ttt");
  SignalHub::Emit(CellSelectionCanceled{});
  SignalHub::Emit(CellSelectionCanceled{});
  SignalHub::Emit(CellSelectionCanceled{});
  // The first cancel buzzes and sets the position to (-1,-1); the next two find it already there
  // and stay quiet.
  EXPECT_EQ(Take(), "b");
  EXPECT_EQ(job->SelectionPos(), (Vector2Int{-1, -1}));
  // Back on the cell it left from: a new end cell, and the next exit buzzes again.
  SignalHub::Emit(CellSelectionMoved{{2, 1}});
  SignalHub::Emit(CellSelectionCanceled{});
  EXPECT_EQ(Take(), "tb");
}

TEST_F(VibrationJobTest, SettingsDecideWhatVibrates) {
  struct Case {
    bool vibration, selection;
    std::string felt;
  };
  // The full row reads: tick for the start, tick for the move, buzz for leaving, one buzz for the
  // two mistakes, buzz for losing. Selection vibration counts for nothing when vibration itself is
  // off.
  const Case cases[] = {
      {true, true, "ttbbb"},
      {true, false, "bbb"},  // mistakes, losing and leaving the board only
      {false, true, ""},
      {false, false, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "vibration " << c.vibration << " selection " << c.selection);
    // The job started in SetUp serves every row. It reads the borrowed settings as signals come
    // in, so a change here works without a restart.
    settings.enableVibration = c.vibration;
    settings.enableSelectionVibration = c.selection;
    SignalHub::Emit(CellSelectionBegan{{0, 0}});
    SignalHub::Emit(CellSelectionMoved{{0, 1}});
    SignalHub::Emit(CellSelectionCanceled{});
    SignalHub::Emit(FillIncorrectSignal{});
    SignalHub::Emit(FillIncorrectSignal{});  // same frame: one buzz
    app.Step();
    SignalHub::Emit(LoseGameSignal{5, "a"});
    app.Step();
    // An extra frame, to show that the buzz for losing is not repeated.
    app.Step();
    EXPECT_EQ(Take(), c.felt);
  }
}

TEST_F(VibrationJobTest, IosTicksPeekAndBuzzesPop) {
  // Replaces the Android vibrator and the job that SetUp made.
  Use(platform::VibratorPlatform::IOS);
  settings.enableSelectionVibration = true;
  SignalHub::Emit(CellSelectionBegan{{4, 4}});
  SignalHub::Emit(CellSelectionCanceled{});
  SignalHub::Emit(LoseGameSignal{5, "a"});
  app.Step();
  // One request per signal: a peek for the start, a pop for leaving the board and a pop for
  // losing.
  ASSERT_EQ(vibrator->Requests().size(), 3u);
  EXPECT_EQ(vibrator->Requests()[0].kind, Kind::HapticPeek);
  EXPECT_EQ(vibrator->Requests()[1].kind, Kind::HapticPop);
  EXPECT_EQ(vibrator->Requests()[2].kind, Kind::HapticPop);
}

}  // namespace
}  // namespace game
