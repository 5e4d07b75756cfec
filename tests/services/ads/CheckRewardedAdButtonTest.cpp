/*
 * Takes one button through a whole ad cycle in a headless application: nothing loaded, loaded, on
 * screen, and loaded again after the close. Consent, preferences and the unit id are in place
 * before Orbi starts, and the shared state is reset at the end.
 */
#include "services/ads/CheckRewardedAdButton.h"

#include <gtest/gtest.h>

#include "base/Locator.h"
#include "base/Log.h"
#include "engine/Application.h"
#include "engine/Node.h"
#include "engine/ui/Button.h"
#include "platform/desktop/LocalAdSdk.h"
#include "services/ads/MemoryPreferences.h"
#include "services/ads/Orbi.h"

namespace game {
namespace {

TEST(CheckRewardedAdButtonTest, ButtonIsInteractableExactlyWhileAVideoIsReady) {
  base::Log::SetStderr(false);
  base::LogCapture log;
  testing::MemoryPreferences prefs;
  prefs.ints[Orbi::kConsentKey] = 1;
  base::Locator<platform::IPreferences>::Set(&prefs);
  Orbi::ResetForTests();
  OrbiConfiguration config;
  config.androidAdConfig.rewardedId = "unit";
  OrbiConfiguration::SetInstance(config);
  {
    engine::HeadlessApp app(108, 192);
    app.Start();
    auto* node = engine::Node::Create("btn_continue");
    auto* button = node->AddComponent<engine::ui::Button>();
    node->AddComponent<CheckRewardedAdButton>();
    int clicks = 0;
    button->onClick.AddListener([&] { ++clicks; });

    app.Step(2);
    EXPECT_FALSE(button->Interactable());
    button->Click();
    EXPECT_EQ(clicks, 0);

    Orbi::Initialize();
    app.StepSeconds(2.0);
    EXPECT_TRUE(button->Interactable());

    Orbi::ShowRewarded(nullptr, nullptr);
    app.Step(2);
    EXPECT_FALSE(button->Interactable());  // on screen, used up
    app.StepSeconds(5.0);
    EXPECT_TRUE(button->Interactable());  // the next one loaded after the close
    button->Click();
    // The total is 1 because the click on the disabled button was swallowed.
    EXPECT_EQ(clicks, 1);
  }
  Orbi::ResetForTests();
  base::Locator<platform::IPreferences>::Reset();
}

}  // namespace
}  // namespace game
