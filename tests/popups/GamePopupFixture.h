#pragma once
// The game's popups over a blank screen: a popup system with every game popup, records on a
// temporary data root, the fade screen, the scenes the popups leave for, and the local ad SDK with
// consent given (StartAds makes a video ready).
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "base/Locator.h"
#include "base/Log.h"
#include "core/Runner.h"
#include "game/Signals.h"
#include "data/DataSystem.h"
#include "data/DataTestUtil.h"
#include "engine/Application.h"
#include "engine/Canvas.h"
#include "engine/Graphic.h"
#include "engine/Node.h"
#include "engine/Scene.h"
#include "engine/ui/Button.h"
#include "engine/ui/Text.h"
#include "platform/desktop/LocalAdSdk.h"
#include "popups/ChangeHighLightColorPopup.h"
#include "popups/ConfirmPopup.h"
#include "popups/FadeScreen.h"
#include "popups/GameOverPopup.h"
#include "popups/InGameSettingPopup.h"
#include "popups/LevelDetailPopup.h"
#include "popups/NormalModeConfirmPopup.h"
#include "popups/PaperModeConfirmPopup.h"
#include "popups/PauseGamePopup.h"
#include "popups/PopupSystem.h"
#include "popups/PopupSystemJob.h"
#include "popups/WatchAdsHintPopup.h"
#include "services/ads/MemoryPreferences.h"
#include "services/ads/Orbi.h"

namespace game::testing {

// The same list the game registers (the scenes module owns it; popups tests cannot link it).
inline std::vector<PopupSystemJob::PopupBuilder> AllGamePopups() {
  auto popups = PopupSystemJob::CommonPopups();
  popups.push_back([](engine::Node* p) -> Popup* { return GameOverPopup::Build(p); });
  popups.push_back([](engine::Node* p) -> Popup* { return PauseGamePopup::Build(p); });
  popups.push_back([](engine::Node* p) -> Popup* { return WatchAdsHintPopup::Build(p); });
  popups.push_back([](engine::Node* p) -> Popup* { return InGameSettingPopup::Build(p); });
  popups.push_back([](engine::Node* p) -> Popup* { return PaperModeConfirmPopup::Build(p); });
  popups.push_back([](engine::Node* p) -> Popup* { return NormalModeConfirmPopup::Build(p); });
  popups.push_back([](engine::Node* p) -> Popup* { return ChangeHighLightColorPopup::Build(p); });
  popups.push_back([](engine::Node* p) -> Popup* { return LevelDetailPopup::Build(p); });
  return popups;
}

class GamePopupFixture {
 public:
  explicit GamePopupFixture(int width = 540, int height = 960) {
    base::Log::SetStderr(false);
    Orbi::ResetForTests();
    OrbiConfiguration config;
    config.androidAdConfig.rewardedId = "unit";
    config.autoInit = false;  // the ads start when a test says so
    OrbiConfiguration::SetInstance(config);
    prefs.ints[Orbi::kConsentKey] = 1;
    base::Locator<platform::IPreferences>::Set(&prefs);
    app = std::make_unique<engine::HeadlessApp>(width, height);
    app->Start();
    core::Runner::InitRunner();
    // A light screen underneath, like the game's, so the dimming shows in screenshots.
    engine::SceneManager::Register("PopupTestScene", [] {
      auto* screen = engine::Node::Create("screen");
      screen->AddComponent<engine::Canvas>();
      auto* back = engine::Node::Create("backdrop", screen);
      back->Rect().Stretch();
      back->AddComponent<engine::SolidRect>(engine::Color(0.93f, 0.94f, 0.96f, 1));
    });
    engine::SceneManager::Register("MainMenu", [] { engine::Node::Create("MainMenuRoot"); });
    engine::SceneManager::Register("MainGame", [] { engine::Node::Create("MainGameRoot"); });
    engine::SceneManager::LoadImmediate("PopupTestScene");
    data = std::make_unique<DataSystem>(root.Path());
    data->Load();
    base::Locator<DataSystem>::Set(data.get());
    fade = FadeScreen::Create();
    base::Locator<FadeScreen>::Set(fade);
    PopupSystemJob job(PopupConfig{}, AllGamePopups());
    job.Start();
    system = job.System();
  }
  ~GamePopupFixture() {
    base::Locator<PopupSystem>::Reset();
    base::Locator<FadeScreen>::Reset();
    base::Locator<DataSystem>::Reset();
    app.reset();
    Orbi::ResetForTests();
    base::Locator<platform::IPreferences>::Reset();
  }

  static platform::LocalAdSdk& Sdk() { return static_cast<platform::LocalAdSdk&>(Orbi::Sdk()); }
  // Starts the ad layer and waits for a video (or, with failing loads, for the first failure).
  void StartAds() {
    Sdk().Options().initSeconds = 0.1;
    Sdk().Options().loadSeconds = 0.2;
    Sdk().Options().videoSeconds = 1.0;
    Orbi::Initialize();
    app->StepSeconds(0.5);
    EXPECT_TRUE(Orbi::IsRewardedReady() || Sdk().Options().failAllLoads);
  }

  // Frames until every push and pop animation has run.
  void Settle() {
    app->Step();
    for (int i = 0; i < 600 && system->IsAnimating(); ++i) app->Step();
    ASSERT_FALSE(system->IsAnimating());
  }
  Popup* Top() const { return system->Top(); }
  engine::Node* Find(const std::string& path) const {
    engine::Node* node = Top() ? Top()->Node()->Find(path) : nullptr;
    EXPECT_NE(node, nullptr) << path;
    return node;
  }
  std::string Text(const std::string& path) const {
    engine::Node* node = Find(path);
    auto* text = node ? node->GetComponent<engine::ui::Text>() : nullptr;
    return text ? text->GetText() : "<no text " + path + ">";
  }
  engine::ui::Button* Button(const std::string& path) const {
    engine::Node* node = Find(path);
    return node ? node->GetComponent<engine::ui::Button>() : nullptr;
  }
  // A tap on the node's centre, as a player would.
  void Tap(const std::string& path) {
    if (engine::Node* node = Find(path)) app->Tap(engine::HeadlessApp::ScreenCenterOf(node));
  }

  base::LogCapture log;
  MemoryPreferences prefs;
  TempRoot root;
  std::unique_ptr<engine::HeadlessApp> app;
  std::unique_ptr<DataSystem> data;
  FadeScreen* fade = nullptr;
  PopupSystem* system = nullptr;
};

// Counts the emissions of one signal for its lifetime.
template <class T>
class SignalCounter {
 public:
  SignalCounter() : _connection(SignalHub::Bind<T>(this, &SignalCounter::On)) {}
  SignalCounter(const SignalCounter&) = delete;
  int count = 0;
  T last{};

 private:
  void On(const T& record) {
    ++count;
    last = record;
  }
  base::Connection _connection;
};

}  // namespace game::testing
