/*
 * Maps selection, mistake and loss signals to two strengths of vibration, a light Tick and a
 * stronger Buzz. Execute settles which settings record to use and then connects the handlers,
 * which rely on that pointer. The selection handlers share the last cell and a cancel flag, and
 * these turn a stream of repeated signals into single pulses.
 */
#include "services/audio/VibrationJob.h"

#include "base/Locator.h"
#include "base/Log.h"
#include "data/DataSystem.h"
#include "data/UserSettingData.h"
#include "services/audio/Vibration.h"

namespace game {

namespace {
// Durations for the Vibrate path only; on iOS Tick and Buzz pick a system tap instead.
constexpr long long kTickMilliseconds = 2;
constexpr long long kBuzzMilliseconds = 5;
}  // namespace

// Here, where UserSettingData is complete.
VibrationJob::~VibrationJob() = default;

void VibrationJob::Execute() {
  Vibration::Init();
  if (!_settings) {
    if (auto* data = base::Locator<DataSystem>::Instance()) {
      // Kept for the life of the job, so the record must outlive it. The fallback below is owned
      // by the job for the same reason.
      _settings = &data->Get<UserSettingData>();
    } else {
      base::Log::Warning("[VibrationJob] No data system; default settings are used");
      _fallbackSettings = std::make_unique<UserSettingData>();
      _settings = _fallbackSettings.get();
    }
  }
  _connections += SignalHub::Bind<CellSelectionBegan>(this, &VibrationJob::OnCellSelectionBegan);
  _connections += SignalHub::Bind<CellSelectionMoved>(this, &VibrationJob::OnCellSelectionMoved);
  _connections += SignalHub::Bind<CellSelectionCanceled>(this, &VibrationJob::OnCellSelectionCanceled);
  _connections += SignalHub::BindIndirect<FillIncorrectSignal>(this, &VibrationJob::OnFillIncorrect);
  _connections += SignalHub::BindIndirect<LoseGameSignal>(this, &VibrationJob::OnLoseGame);
}

bool VibrationJob::Enabled() const { return _settings && _settings->enableVibration; }

void VibrationJob::SelectionTick() {
  // Reads the settings without a null check: callers must have passed Enabled() first.
  if (_settings->enableSelectionVibration) Tick();
}

void VibrationJob::OnCellSelectionBegan(const CellSelectionBegan& signal) {
  if (!Enabled()) return;
  _selectionPos = signal.pos;
  _isShowingSelectionCancel = false;
  SelectionTick();
}

void VibrationJob::OnCellSelectionMoved(const CellSelectionMoved& signal) {
  // Repeats within one cell are dropped: after a start at (2,3), moves to (2,3), (2,4), (2,4) tick
  // once.
  if (!Enabled() || signal.pos == _selectionPos) return;
  _selectionPos = signal.pos;
  _isShowingSelectionCancel = false;
  SelectionTick();
}

void VibrationJob::OnCellSelectionCanceled(const CellSelectionCanceled&) {
  // The cancel repeats while the finger stays off the board; one buzz until it is back on a cell.
  if (!Enabled() || _isShowingSelectionCancel) return;
  _isShowingSelectionCancel = true;
  // Forgetting the cell makes a return to the board count as a move, even onto the cell the drag
  // left from, so it ticks and clears the flag.
  _selectionPos = {-1, -1};
  Buzz();
}

void VibrationJob::OnFillIncorrect(const std::vector<FillIncorrectSignal>&) {
  if (Enabled()) Buzz();
}

void VibrationJob::OnLoseGame(const std::vector<LoseGameSignal>&) {
  if (Enabled()) Buzz();
}

void VibrationJob::Tick() {
  if (Vibration::IsIOS()) {
    Vibration::VibratePeek();
  } else {
    Vibration::Vibrate(kTickMilliseconds);
  }
}

void VibrationJob::Buzz() {
  if (Vibration::IsIOS()) {
    Vibration::VibratePop();
  } else {
    Vibration::Vibrate(kBuzzMilliseconds);
  }
}

}  // namespace game
