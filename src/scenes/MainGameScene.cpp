#include "scenes/MainGameScene.h"

#include "base/Locator.h"
#include "base/Log.h"
#include "board/BoardUI.h"
#include "board/GameController.h"
#include "board/CometGenerator.h"
#include "board/GameUI.h"
#include "board/ResultUI.h"
#include "data/DataSystem.h"
#include "engine/Canvas.h"
#include "engine/CanvasGroup.h"
#include "engine/Graphic.h"
#include "engine/Node.h"
#include "engine/Scene.h"
#include "engine/ui/Button.h"
#include "popups/InGameSettingPopup.h"
#include "popups/PopupSystem.h"
#include "data/UserSettingData.h"
#include "puzzle/GameLevelConfigs.h"
#include "scenes/FakeBootstrap.h"
#include "scenes/LaunchOptions.h"
#include "style/Style.h"

namespace game {
namespace {

// A level named at launch is played as if its topic had been opened in the menu, so next level
// walks that topic.
void OpenLaunchLevelPack(DataSystem& data) {
  static bool applied = false;
  const std::string& id = LaunchOptions::Current().levelId;
  auto* levels = base::Locator<GameLevelConfigs>::Instance();
  if (applied || id.empty() || !levels) return;
  applied = true;
  auto& settings = data.Get<UserSettingData>();
  settings.selectedPackId = levels->GetLevelPackId(id);
  settings.Save();
}

void BuildMainGame() {
  engine::Node* root = engine::Node::Create("MainGameCanvas");
  root->AddComponent<engine::Canvas>();
  root->AddComponent<FakeBootstrap>();
  auto* data = base::Locator<DataSystem>::Instance();
  if (!data) {
    base::Log::Error("[MainGame] no records: the game screen can not open");
    return;
  }
  OpenLaunchLevelPack(*data);
  engine::Node* background = engine::Node::Create("Background", root);
  background->Rect().Stretch();
  // Not a touch target: the board reads touches only where no control is under the finger.
  background->AddComponent<engine::SolidRect>(style::kGameBackground)->raycastTarget = false;

  engine::Node* view = engine::Node::Create("MainGameView", root);
  view->Rect().Stretch();
  GameController::Views views;
  views.mainGameView = view->AddComponent<engine::CanvasGroup>();
  views.board = BoardUI::Create(view);
  views.gameUI = GameUI::Create(view, views.board);
  // The result view sits above the playing area, with the comets behind it; both stay hidden until
  // a win.
  CometGenerator* comets = CometGenerator::Create(root);
  comets->Node()->SetActive(false);
  ResultUI* result = ResultUI::Create(root);
  GameUI* ui = views.gameUI;
  result->btnNext->onClick.AddListener([ui] { ui->OnNextLevelPressed(); });
  result->btnList->onClick.AddListener([ui] { ui->OnListPressed(); });
  views.showResult = [result, comets](const LevelRuntimeData& level, const LevelConfig& config) {
    comets->Node()->SetActive(true);
    return result->Show(level, config);
  };
  views.finishResult = [result, comets](const LevelRuntimeData& level, const LevelConfig& config) {
    comets->Node()->SetActive(true);
    result->ShowFinished(level, config);
  };
  views.gameUI->showInGameSettings = [] {
    if (auto* popups = base::Locator<PopupSystem>::Instance()) popups->Show<InGameSettingPopup>();
  };
  root->AddComponent<GameController>(*data, std::move(views));
}

}  // namespace

void RegisterMainGameScene() { engine::SceneManager::Register(kMainGameSceneName, BuildMainGame); }

}  // namespace game
