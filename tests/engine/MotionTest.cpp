/*
 * Checks when ambient animation pauses and resumes, by comparing a ray's rotation before and after
 * stretches of simulated time. A second node carries an ordinary tween, which must keep running
 * while the decoration sleeps. The reduced-motion switch is static and outlives the fixture's app,
 * so it is reset both before and after a test.
 */
#include <gtest/gtest.h>

#include "base/Log.h"
#include "engine/Application.h"
#include "engine/Canvas.h"
#include "engine/Motion.h"
#include "engine/Node.h"
#include "engine/Tween.h"

namespace {

// A ray turning forever as ambient decoration, next to an ordinary tween.
class MotionTest : public ::testing::Test {
 protected:
  void SetUp() override {
    base::Log::SetStderr(false);
    engine::Motion::SetReduced(false);
    auto* canvas = engine::Node::Create("Canvas");
    canvas->AddComponent<engine::Canvas>();
    ray = engine::Node::Create("Ray", canvas);
    // Incremental loops carry on from the angle reached instead of jumping back, so the later
    // greater-than checks hold beyond the first ten-second turn.
    engine::Tweens::Rotate(ray, 360, 10)
        .SetEase(engine::Ease::Linear)
        .SetLoops(-1, engine::LoopType::Incremental)
        .SetAmbient();
    mover = engine::Node::Create("Mover", canvas);
  }
  void TearDown() override { engine::Motion::SetReduced(false); }

  float Turn() const { return ray->Rect().localRotation; }

  engine::HeadlessApp app{540, 960};
  engine::Node* ray = nullptr;
  engine::Node* mover = nullptr;
};

TEST_F(MotionTest, DecorationSleepsAfterTenQuietSecondsAndWakesOnATouch) {
  app.StepSeconds(5);
  const float early = Turn();
  // A full turn in 10 seconds is 36 degrees a second, so about 180 after five.
  EXPECT_GT(early, 100);
  EXPECT_TRUE(engine::Motion::DecorationPlays());
  // Together with the five seconds above, this passes the sleep limit by a tenth of a second.
  app.StepSeconds(engine::Motion::kSleepSeconds - 5 + 0.1);
  EXPECT_FALSE(engine::Motion::DecorationPlays());
  const float asleep = Turn();
  // Work that is not decoration goes on.
  engine::Tweens::AnchorPosX(mover, 100, 0.5f);
  app.StepSeconds(3);
  EXPECT_FLOAT_EQ(Turn(), asleep);
  EXPECT_FLOAT_EQ(mover->Rect().anchoredPosition.x, 100);

  app.Tap({270, 480});
  app.Step(10);
  EXPECT_TRUE(engine::Motion::DecorationPlays());
  EXPECT_GT(Turn(), asleep);
  // Held touches keep it awake.
  app.TouchDown(0, {10, 10});
  app.StepSeconds(engine::Motion::kSleepSeconds + 1);
  EXPECT_TRUE(engine::Motion::DecorationPlays());
  app.TouchUp(0, {10, 10});
  app.Step();
}

TEST_F(MotionTest, ReducedMotionStopsDecorationForGood) {
  app.Step(10);
  engine::Motion::SetReduced(true);
  const float still = Turn();
  // A touch wakes sleeping decoration but must not override reduced motion.
  app.Tap({270, 480});
  app.StepSeconds(2);
  EXPECT_FALSE(engine::Motion::DecorationPlays());
  EXPECT_FLOAT_EQ(Turn(), still);
  engine::Motion::SetReduced(false);
  app.Step(10);
  EXPECT_GT(Turn(), still);
}

}  // namespace
