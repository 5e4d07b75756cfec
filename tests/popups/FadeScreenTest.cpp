/*
 * Steps a headless app through fades and checks the overlay's alpha, its visibility and its
 * callbacks. FadeIn raises alpha from 0 to 1 and leaves the image covering the screen, while
 * FadeOut lowers it and disables the image at the end. A fade that starts while another runs
 * replaces it, and the replaced one's callback is dropped.
 */
#include "popups/FadeScreen.h"

#include <gtest/gtest.h>

#include "base/Log.h"
#include "engine/Application.h"
#include "engine/Node.h"
#include "engine/Scene.h"

namespace game {
namespace {

class FadeScreenTest : public ::testing::Test {
 protected:
  void SetUp() override {
    base::Log::SetStderr(false);
    app.Start();
    fade = FadeScreen::Create();
  }
  float Alpha() const { return fade->GetImage()->color.a; }

  engine::HeadlessApp app{108, 192};
  FadeScreen* fade = nullptr;
};

TEST_F(FadeScreenTest, FadeInCoversThenFadeOutUncoversAndHides) {
  int covered = 0, uncovered = 0;
  fade->FadeIn([&] { ++covered; }, 0.25f);
  EXPECT_TRUE(fade->GetImage()->Enabled());
  EXPECT_FLOAT_EQ(Alpha(), 0);
  app.StepSeconds(0.1);
  EXPECT_GT(Alpha(), 0);
  EXPECT_LT(Alpha(), 1);
  EXPECT_EQ(covered, 0);
  // Together with the first 0.1 s this makes 0.3 s, just past the fade's 0.25 s.
  app.StepSeconds(0.2);
  EXPECT_EQ(covered, 1);
  EXPECT_FLOAT_EQ(Alpha(), 1);
  EXPECT_EQ(app.ReadPixel(50, 100), (engine::Pixel{0, 0, 0, 255}));

  fade->FadeOut([&] { ++uncovered; }, 0.25f);
  app.StepSeconds(0.3);
  EXPECT_EQ(uncovered, 1);
  EXPECT_FALSE(fade->GetImage()->Enabled());
}

TEST_F(FadeScreenTest, FadeInDuringFadeOutStopsItAndStartsFromTransparent) {
  int uncovered = 0, covered = 0;
  fade->FadeOut([&] { ++uncovered; }, 0.25f);
  app.StepSeconds(0.1);
  ASSERT_LT(Alpha(), 1);
  fade->FadeIn([&] { ++covered; }, 0.25f);
  EXPECT_FLOAT_EQ(Alpha(), 0) << "restarts from transparent";
  // Long enough for the new fade and for the 0.15 s left of the old one, so a callback still alive
  // would have fired.
  app.StepSeconds(0.4);
  EXPECT_EQ(uncovered, 0) << "the stopped fade never reports completion";
  EXPECT_EQ(covered, 1);
  EXPECT_TRUE(fade->GetImage()->Enabled());
  EXPECT_FLOAT_EQ(Alpha(), 1);
}

TEST_F(FadeScreenTest, SurvivesSceneLoads) {
  engine::SceneManager::Register("FadeSceneA", [] { engine::Node::Create("a"); });
  engine::SceneManager::Load("FadeSceneA");
  // Lets the scene change take place before the fade, which must then still work on the same
  // object. The null callback must be accepted too.
  app.Step(2);
  fade->FadeIn(nullptr, 0.1f);
  app.StepSeconds(0.2);
  EXPECT_FLOAT_EQ(Alpha(), 1);
}

}  // namespace
}  // namespace game
