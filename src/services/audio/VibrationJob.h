#pragma once
// Boot job: the phone ticks while a drag selection moves to a new cell (when selection vibration is
// on) and buzzes on a mistake, on losing and when the drag leaves the board. Nothing vibrates while
// vibration is off in the settings, which are read at each event.
//
//   VibrationJob job;   // the settings record from Locator<DataSystem>
//   job.Start();        // complete at once; keeps listening while the job lives
#include <memory>
#include <vector>

#include "base/Connection.h"
#include "core/Job.h"
#include "game/Signals.h"
#include "game/Vector2Int.h"

namespace game {

class UserSettingData;

class VibrationJob : public core::Job {
 public:
  // Null: the record of the registered data system when the job runs.
  explicit VibrationJob(UserSettingData* settings = nullptr) : _settings(settings) {}
  ~VibrationJob() override;

  std::string Name() const override { return "VibrationJob"; }

  Vector2Int SelectionPos() const { return _selectionPos; }
  bool IsShowingSelectionCancel() const { return _isShowingSelectionCancel; }

  void OnCellSelectionBegan(const CellSelectionBegan& signal);
  void OnCellSelectionMoved(const CellSelectionMoved& signal);
  void OnCellSelectionCanceled(const CellSelectionCanceled& signal);
  void OnFillIncorrect(const std::vector<FillIncorrectSignal>& signals);
  void OnLoseGame(const std::vector<LoseGameSignal>& signals);

 protected:
  void Execute() override;

 private:
  bool Enabled() const;
  void SelectionTick();
  static void Tick();
  static void Buzz();

  UserSettingData* _settings;
  std::unique_ptr<UserSettingData> _fallbackSettings;
  Vector2Int _selectionPos{-1, -1};
  bool _isShowingSelectionCancel = false;
  base::Connections _connections;
};

}  // namespace game
