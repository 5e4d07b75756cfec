#pragma once
// Reports what the player does to the analytics service (Locator<platform::IAnalytics>): wins (their
// pack, then their level), losses, replays, milestones of completed levels, ad availability, screens and
// button presses, and the progress per topic as user properties, and "ad_reward_shown" for every
// rewarded video shown (the server's report counts wins per pack, ads and continues from these). Completes once it has
// asked the service initialiser for a ready callback; nothing is bound or reported before that callback runs.
//
//   services.Add(std::make_unique<AnalyticsJob>());
#include <memory>
#include <string>
#include <vector>

#include "base/Connection.h"
#include "core/Job.h"
#include "game/Signals.h"

namespace game {

class AnalyticsJob : public core::Job {
 public:
  AnalyticsJob() = default;
  ~AnalyticsJob() override;
  AnalyticsJob(const AnalyticsJob&) = delete;
  AnalyticsJob& operator=(const AnalyticsJob&) = delete;

  std::string Name() const override { return "AnalyticsJob"; }

  // The in-game buttons pressed all the time; their presses are not reported.
  static const std::vector<std::string>& IgnoreButtonNames();
  // 5, then every 10 up to 100, then every 25.
  static bool IsMilestone(int count);
  // "{size}_{levelId}".
  static std::string LevelLabel(int size, const std::string& levelId);

  void UpdateLevelProperties();
  void TrackSceneChanged(const std::string& sceneName);
  void ButtonPressedAnalytic(const std::string& buttonName);
  void WinGameEvent(int size, const std::string& levelId);
  void WinGameMilestone();

  bool IsBound() const { return !_connections.Empty(); }

 protected:
  void Execute() override;

 private:
  void Bind();
  void OnButtonPressed(const ButtonPressedSignal& s) { ButtonPressedAnalytic(s.buttonName); }
  void OnWin(const WinGameSignal& s) { WinGameEvent(s.size, s.levelId); }
  void OnWinMilestone(const WinGameSignal&) { WinGameMilestone(); }
  void OnLose(const LoseGameSignal& s);
  void OnReplay(const ReplayGameSignal& s);
  void OnContinueAdReady(const ContinueAdReadySignal& s);
  void OnHintAdReady(const HintAdReadySignal& s);
  void OnSceneChanged(const SceneChangedSignal& s) { TrackSceneChanged(s.sceneName); }
  void OnRewardedShown();

  base::Connections _connections;
  std::shared_ptr<bool> _alive = std::make_shared<bool>(true);
};

}  // namespace game
