#include "board/CometGenerator.h"

#include <gtest/gtest.h>

#include <cmath>

#include "BoardFixture.h"
#include "base/Locator.h"
#include "base/Log.h"
#include "board/VisualHelper.h"
#include "engine/Application.h"
#include "engine/Canvas.h"
#include "engine/Motion.h"
#include "engine/Node.h"

namespace game {
namespace {

constexpr double kFrame = 1.0 / 60;

// A backdrop on a small screen (drawing stays quick) whose layout space is 1080 × 2400 units.
class CometGeneratorTest : public ::testing::Test {
 protected:
  void SetUp() override {
    base::Log::SetStderr(false);
    base::Locator<VisualHelper>::Set(&helper);
    canvas = engine::Node::Create("Canvas");
    canvas->AddComponent<engine::Canvas>();
    // A finger held on the empty screen keeps the decoration from sleeping through the long waits.
    app.TouchDown(0, {1, 1});
  }
  void TearDown() override { base::Locator<VisualHelper>::Reset(); }

  engine::Node* Comet(std::size_t i = 0) const {
    std::size_t seen = 0;
    for (const auto& child : generator->Node()->Children()) {
      if (child->Name() == "Comet" && !child->IsDestroyPending() && seen++ == i) return child.get();
    }
    return nullptr;
  }
  int CometCount() const {
    int n = 0;
    while (Comet(n)) ++n;
    return n;
  }

  engine::HeadlessApp app{108, 240};
  VisualConfigs configs = testing::FixtureConfigs();
  VisualHelper helper{configs, ScreenMetrics::Full(1080, 2400)};
  engine::Node* canvas = nullptr;
  CometGenerator* generator = nullptr;
};

TEST_F(CometGeneratorTest, HaloTurnsOnceEveryFortyFiveSecondsForever) {
  SequenceRandomSource random({10000});  // comets every 20 s; not looked at here
  generator = CometGenerator::Create(canvas, &random);
  app.Step();
  const float start = generator->Halo()->Rect().localRotation;
  app.StepSeconds(22.5);
  EXPECT_NEAR(generator->Halo()->Rect().localRotation - start, -180, 1);
  app.StepSeconds(22.5);
  EXPECT_NEAR(generator->Halo()->Rect().localRotation - start, -360, 1);
  // Each turn adds to the last: no jump back, the same speed.
  app.StepSeconds(11.25);
  EXPECT_NEAR(generator->Halo()->Rect().localRotation - start, -450, 1);
}

TEST_F(CometGeneratorTest, HaloMovesInWholeStepsFiveTimesASecond) {
  SequenceRandomSource random({10000});
  generator = CometGenerator::Create(canvas, &random);
  app.Step();
  float shown = generator->Halo()->Rect().localRotation;
  int moves = 0;
  for (int frame = 0; frame < 120; ++frame) {  // two seconds
    app.Step();
    const float turn = generator->Halo()->Rect().localRotation;
    if (turn == shown) continue;
    ++moves;
    EXPECT_NEAR(shown - turn, CometGenerator::kHaloStepDegrees, 1e-3f) << "frame " << frame;
    shown = turn;
  }
  // Each move redraws the whole screen, so most frames must leave the halo where it was.
  EXPECT_GE(moves, 9);
  EXPECT_LE(moves, 11);
}

TEST_F(CometGeneratorTest, HaloAndCometsStandStillWhileNobodyPlays) {
  SequenceRandomSource random({0, 10000, 0});  // a comet every 10 s
  generator = CometGenerator::Create(canvas, &random);
  app.TouchUp(0, {1, 1});
  app.StepSeconds(engine::Motion::kSleepSeconds + 0.5);
  ASSERT_EQ(CometCount(), 1);  // launched just before the sleep; it stops where it is
  const float turn = generator->Halo()->Rect().localRotation;
  const engine::Vec2 at = Comet()->Rect().anchoredPosition;
  app.StepSeconds(25);
  EXPECT_EQ(generator->Halo()->Rect().localRotation, turn);
  EXPECT_EQ(Comet()->Rect().anchoredPosition, at);
  EXPECT_EQ(CometCount(), 1) << "no new comets while asleep";
  app.Tap({50, 50});
  app.StepSeconds(1);
  EXPECT_LT(generator->Halo()->Rect().localRotation, turn);
  EXPECT_NE(Comet()->Rect().anchoredPosition, at);
}

TEST_F(CometGeneratorTest, CometsFallDiagonallyAtIntervalsAndSizesFromTheRandomSource) {
  // Draws, in turn: wait, scale, x. 0 is the low end of a range, 10000 the high end.
  SequenceRandomSource random({0, 10000, 0, 10000, 0, 10000});
  generator = CometGenerator::Create(canvas, &random);
  const float w = 1080, h = 2400;
  app.Step();

  // First: after 10 s, full size, from x = -0.5 W, for 6 s.
  app.StepSeconds(10 - 2 * kFrame);
  EXPECT_EQ(CometCount(), 0);
  app.StepSeconds(3 * kFrame);
  ASSERT_EQ(CometCount(), 1);
  engine::Node* comet = Comet();
  EXPECT_FLOAT_EQ(comet->Rect().localScale.x, 1);
  EXPECT_FLOAT_EQ(comet->Rect().localRotation, CometGenerator::kCometRotation);
  const engine::Vec2 start{-0.5f * w + w, h};
  EXPECT_NEAR(comet->Rect().anchoredPosition.x, start.x, 1.3f * h * 2 * kFrame / 6 + 0.5f);
  EXPECT_NEAR(comet->Rect().anchoredPosition.y, start.y, 1.3f * h * 2 * kFrame / 6 + 0.5f);
  app.StepSeconds(3);
  // Halfway along its path (-1.3 H on both axes) at half its time.
  const engine::Vec2 half = comet->Rect().anchoredPosition - start;
  EXPECT_NEAR(half.x, -0.65f * h, 1.3f * h * 3 * kFrame / 6);
  EXPECT_NEAR(half.y, half.x, 0.5f);
  app.StepSeconds(3 + 2 * kFrame);
  EXPECT_EQ(CometCount(), 0) << "gone at the end of its path";

  // Second: 20 s after the first, half size, from x = W, twice as slow.
  app.StepSeconds(20 - 6 - 4 * kFrame);
  EXPECT_EQ(CometCount(), 0);
  app.StepSeconds(4 * kFrame);
  ASSERT_EQ(CometCount(), 1);
  comet = Comet();
  EXPECT_FLOAT_EQ(comet->Rect().localScale.x, 0.5f);
  EXPECT_NEAR(comet->Rect().anchoredPosition.x, 2 * w, 1.3f * h * 4 * kFrame / 12 + 0.5f);
  const engine::NodeHandle second = comet->Handle();
  // The sequence starts over: the third comet comes 10 s later, while the second still falls.
  app.StepSeconds(11.8);
  EXPECT_TRUE(second.IsAlive()) << "a half-size comet takes 12 s";
  EXPECT_EQ(CometCount(), 2);
  app.StepSeconds(0.3);
  EXPECT_FALSE(second.IsAlive());
  EXPECT_EQ(CometCount(), 1);
}

TEST_F(CometGeneratorTest, WithoutLayoutHelperTheGeneratorsOwnRectIsTheCanvas) {
  base::Locator<VisualHelper>::Reset();
  SequenceRandomSource random({0, 10000, 10000});
  generator = CometGenerator::Create(canvas, &random);
  app.Step();
  engine::Node* comet = generator->LaunchComet();
  ASSERT_NE(comet, nullptr);
  // The canvas of a 108 × 240 screen is 1080 × 2400 units too; x at its high end starts at 2 W.
  EXPECT_FLOAT_EQ(comet->Rect().anchoredPosition.x, 2 * 1080);
  EXPECT_FLOAT_EQ(comet->Rect().anchoredPosition.y, 2400);
}

}  // namespace
}  // namespace game
