#pragma once
// The boot in "SplashScene": registers the process's services and runs one job tree —
//   consent → records → (popups, level tables, rating reset) → first screen → 1 s →
//   (ads and rating prompt, audio, vibration, sign-in then cloud sync, push messaging)
// so the first screen opens as soon as the short critical path is done and everything that talks to
// outside services starts after it, while the player already plays. The tree and the services live
// for the process; a later scene never boots again (HasRun, shared with FakeBootstrap).
#include <memory>

#include "core/GroupJobs.h"
#include "core/Job.h"
#include "engine/CanvasGroup.h"
#include "engine/Component.h"
#include "engine/ui/Button.h"
#include "engine/ui/Text.h"

namespace game {

class DataSystem;
class GameLevelConfigs;
class PopupSystem;

// The services every boot registers before its jobs run: layout settings and helper, the level
// catalogue (not yet filled), the fade screen, the preferences store and the vibrator. Registered
// once per process; a second call does nothing.
void RegisterBootServices();
// What only the background services talk to: the web, games sign-in and crash log (CloudPlatform)
// and push messaging. The development boot, which runs no background service, leaves them out.
void RegisterServicePlatforms();
// The catalogue the boot registered (null before RegisterBootServices).
GameLevelConfigs* BootLevels();
// A catalogue read before the boot, its tables too (the launch check of a level named on the command
// line): the boot registers this one rather than reading the files again. Ignored once registered.
void UseLaunchLevels(std::unique_ptr<GameLevelConfigs> levels);
// Whether the registered catalogue came with its tables read, so no boot job needs to read them.
bool BootLevelTablesRead();
// Keeps what the records and popup jobs made for the life of the process.
void KeepBootRecords(std::unique_ptr<DataSystem> data);
void KeepBootPopups(PopupSystem* popups);
// Tests only: forgets every boot service (and the job tree), so the next boot starts afresh.
void ResetBootServices();

// Covers the screen with the fade, then opens the main menu, or the game in progress straight away
// (turning the tutorial flag on, saved once). Complete as soon as the fade has started.
class LoadStartUpSceneJob : public core::Job {
 public:
  static constexpr float kFadeSeconds = 0.25f;
  static constexpr const char* kMainMenu = "MainMenu";
  static constexpr const char* kMainGame = "MainGame";

  std::string Name() const override { return "LoadStartUpSceneJob"; }
  // The scene the records ask for, saving playTutorial when a game is in progress.
  static const char* ChooseScene(DataSystem& data);

 protected:
  void Execute() override;
};

class Bootstrap : public engine::Component {
 public:
  // True once a boot (this one or the development one) has run in this process.
  static inline bool HasRun = false;
  static constexpr int kTargetFrameRate = 60;
  static constexpr double kServicesDelaySeconds = 1.0;

  // The splash's consent panel and loading indicator, set by the scene.
  engine::ui::Button* acceptBtn = nullptr;
  engine::CanvasGroup* consentPanel = nullptr;
  engine::CanvasGroup* loadingGroup = nullptr;
  engine::ui::Text* progressText = nullptr;

  void Start() override;
  void Update() override;

  // The boot's tree while the process lives (null before a boot); its children in tree order.
  static core::SequenceJobs* Tree();
  // Share of the critical path (consent to first screen) done, 0..1.
  static float CriticalProgress();

  // The whole tree for these scene objects, not started.
  static std::unique_ptr<core::SequenceJobs> BuildTree(engine::ui::Button* acceptBtn, engine::CanvasGroup* consentPanel,
                                                       engine::CanvasGroup* loadingGroup);

 private:
  int _shownPercent = -1;
};

}  // namespace game
