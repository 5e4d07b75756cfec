/*
 * Steps a headless app by fixed 1/60 s frames and checks what tweens have done to a node after an
 * exact number of them. Tests build a tween or sequence on the fixture's node, advance time with
 * Seconds or app.Step, then compare the position with a hand-worked value and count callbacks.
 * Values are sampled between steps, so the order and length of the steps are part of each
 * expectation. The easing curves are checked on their own, without an app.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "base/Log.h"
#include "engine/Application.h"
#include "engine/CanvasGroup.h"
#include "engine/Node.h"
#include "engine/Time.h"
#include "engine/Tween.h"

namespace {

using engine::Ease;
using engine::LoopType;
using engine::Tweens;

TEST(Easing, PennerCurveValues) {
  struct Case {
    Ease ease;
    float t, expected;
  };
  // In and Out curves of one family mirror each other, so their values at 0.5 add up to 1: OutBack
  // gives 1.0876975 and InBack -0.0876975. InOutQuad at 0.75 is 1 - 2 * 0.25 * 0.25 = 0.875.
  const Case cases[] = {
      {Ease::Linear, 0.3f, 0.3f},           {Ease::InQuad, 0.5f, 0.25f},        {Ease::OutQuad, 0.5f, 0.75f},
      {Ease::InOutQuad, 0.75f, 0.875f},     {Ease::OutSine, 0.5f, 0.7071068f},  {Ease::InSine, 0.5f, 0.2928932f},
      {Ease::InOutSine, 0.25f, 0.1464466f}, {Ease::OutCubic, 0.5f, 0.875f},     {Ease::OutBack, 0.5f, 1.0876975f},
      {Ease::InBack, 0.5f, -0.0876975f},    {Ease::OutBounce, 0.5f, 0.765625f}, {Ease::InBounce, 0.5f, 0.234375f},
      {Ease::OutExpo, 0.5f, 0.96875f},      {Ease::OutCirc, 0.5f, 0.8660254f},  {Ease::InOutCubic, 0.25f, 0.0625f},
      {Ease::OutQuint, 0.5f, 0.96875f},
  };
  for (const auto& c : cases)
    EXPECT_NEAR(engine::Evaluate(c.ease, c.t), c.expected, 1e-5f) << static_cast<int>(c.ease) << " at " << c.t;
  // Every curve starts at 0 and ends at 1; out-back overshoots on the way.
  for (int e = 0; e <= static_cast<int>(Ease::InOutBounce); ++e) {
    // The loop casts each integer from 0 up to InOutBounce, so an ease declared after that one
    // would not be checked here.
    EXPECT_FLOAT_EQ(engine::Evaluate(static_cast<Ease>(e), 0), 0) << e;
    EXPECT_FLOAT_EQ(engine::Evaluate(static_cast<Ease>(e), 1), 1) << e;
  }
  // The midpoint value of about 1.088 is below the 1.09 limit, so the peak has to be searched for
  // along the curve.
  float peak = 0;
  for (int i = 0; i <= 100; ++i) peak = std::max(peak, engine::Evaluate(Ease::OutBack, i / 100.0f));
  EXPECT_GT(peak, 1.09f);
}

class TweenTest : public ::testing::Test {
 protected:
  void SetUp() override {
    base::Log::SetStderr(false);
    node = engine::Node::Create("N");
  }
  // Frames of 1/60 s; a tween made now first advances in the next frame.
  void Seconds(double s) { app.Step(static_cast<int>(std::lround(s * 60))); }
  float X() const { return node->Rect().anchoredPosition.x; }

  // Built with the fixture, so the app already exists when SetUp creates the node.
  engine::HeadlessApp app{100, 100};
  // A plain pointer that is not cleared when a test destroys the node; X() must not be called
  // after that.
  engine::Node* node = nullptr;
};

TEST_F(TweenTest, LoopTypes) {
  struct Case {
    LoopType type;
    float at025, at05, at075, atEnd;
  };
  // Two loops of 0.5 s from 0 to 1, sampled every quarter second. At 0.75 s the second loop is
  // half done: Restart and Yoyo are at 0.5, Incremental at 1 + 0.5. The at05 value of Restart is
  // not compared.
  const Case cases[] = {{LoopType::Restart, 0.5f, 0.0f, 0.5f, 1.0f},
                        {LoopType::Yoyo, 0.5f, 1.0f, 0.5f, 0.0f},
                        {LoopType::Incremental, 0.5f, 1.0f, 1.5f, 2.0f}};
  for (const auto& c : cases) {
    // A tween starts from the current position, and the case before may have left it at 1, where a
    // tween to 1 would not move.
    node->Rect().anchoredPosition = {0, 0};
    int steps = 0, completes = 0;
    Tweens::AnchorPosX(node, 1, 0.5f)
        .SetEase(Ease::Linear)
        .SetLoops(2, c.type)
        .OnStepComplete([&] { ++steps; })
        .OnComplete([&] { ++completes; });
    Seconds(0.25);
    EXPECT_NEAR(X(), c.at025, 1e-4f) << static_cast<int>(c.type);
    Seconds(0.25);
    // At the loop boundary a restart begins again from the start.
    if (c.type != LoopType::Restart) {
      EXPECT_NEAR(X(), c.at05, 1e-4f) << static_cast<int>(c.type);
    }
    Seconds(0.25);
    EXPECT_NEAR(X(), c.at075, 1e-4f) << static_cast<int>(c.type);
    Seconds(0.25);
    EXPECT_NEAR(X(), c.atEnd, 1e-4f) << static_cast<int>(c.type);
    EXPECT_EQ(steps, 2);
    EXPECT_EQ(completes, 1);
    EXPECT_EQ(Tweens::ActiveCount(), 0);
  }
}

TEST_F(TweenTest, DelayEaseAndStartValueTakenWhenStarting) {
  node->Rect().anchoredPosition = {0, 0};
  bool started = false;
  auto t = Tweens::AnchorPosX(node, 100, 1).SetEase(Ease::OutQuad).SetDelay(0.5f).OnStart([&] { started = true; });
  Seconds(0.25);
  node->Rect().anchoredPosition.x = 20;  // changed before the tween starts: it starts from here
  // Now 0.4 s in, still inside the 0.5 s delay.
  Seconds(0.15);
  EXPECT_FALSE(started);
  Seconds(0.6);
  EXPECT_TRUE(started);
  // After 1.0 s in all, the delay has used half and the tween is at t = 0.5, where OutQuad gives
  // 0.75: 20 + 80 * 0.75 = 80.
  EXPECT_NEAR(X(), 20 + 80 * 0.75f, 1e-3f);
  Seconds(0.5);
  EXPECT_FLOAT_EQ(X(), 100);
  EXPECT_FALSE(t.IsActive());
}

TEST_F(TweenTest, KillByTargetAndComplete) {
  auto* other = engine::Node::Create("Other");
  auto* group = node->AddComponent<engine::CanvasGroup>();
  int completed = 0;
  Tweens::AnchorPosX(node, 100, 1).SetEase(Ease::Linear).OnComplete([&] { ++completed; });
  Tweens::Scale(node, 2.0f, 1);
  Tweens::Fade(group, 0, 1);
  auto keep = Tweens::AnchorPosX(other, 100, 1).SetEase(Ease::Linear);
  Seconds(0.5);
  EXPECT_EQ(Tweens::Kill(node), 2);  // the node's own rect tweens, not the group's fade
  EXPECT_TRUE(Tweens::IsTweening(group));
  // KillNode also reaches tweens whose target is a component of the node, so it finds the fade.
  // Completing it puts alpha at its end value.
  EXPECT_EQ(Tweens::KillNode(node, /*complete=*/true), 1);
  EXPECT_FLOAT_EQ(group->alpha, 0);
  // Killed halfway without completing, the position stays where it was and OnComplete does not
  // fire.
  const float frozen = X();
  Seconds(0.5);
  EXPECT_FLOAT_EQ(X(), frozen);
  EXPECT_EQ(completed, 0);
  EXPECT_FALSE(keep.IsActive());  // finished normally
  EXPECT_FLOAT_EQ(other->Rect().anchoredPosition.x, 100);

  auto t = Tweens::AnchorPosX(node, 500, 1).OnComplete([&] { ++completed; });
  t.Kill(/*complete=*/true);
  EXPECT_FLOAT_EQ(X(), 500);
  EXPECT_EQ(completed, 1);
}

TEST_F(TweenTest, TweenDiesWithItsNode) {
  int completed = 0;
  auto t = Tweens::Scale(node, 3.0f, 0.5f).OnComplete([&] { ++completed; });
  auto* group = engine::Node::Create("G")->AddComponent<engine::CanvasGroup>();
  auto fade = Tweens::Fade(group, 0, 0.5f).OnComplete([&] { ++completed; });
  Seconds(0.1);
  engine::Destroy(node);
  engine::Destroy(group->Node());
  // Longer than the 0.4 s both tweens had left, so a surviving one would have completed and been
  // counted.
  Seconds(1);
  EXPECT_FALSE(t.IsActive());
  EXPECT_FALSE(fade.IsActive());
  EXPECT_EQ(completed, 0);
}

TEST_F(TweenTest, SequenceAppendJoinIntervalCallback) {
  std::vector<std::string> log;
  node->Rect().anchoredPosition = {0, 0};
  auto seq = Tweens::NewSequence();
  // Join starts together with the tween appended before it, so the timeline is X from 0 to 0.5 s,
  // Y from 0 to 0.25 s, a gap until 0.75 s where the callback sits, then X until 1.25 s.
  seq.Append(Tweens::AnchorPosX(node, 1, 0.5f).SetEase(Ease::Linear))
      .Join(Tweens::AnchorPosY(node, 2, 0.25f).SetEase(Ease::Linear))
      .AppendInterval(0.25f)
      .AppendCallback([&] { log.push_back("callback"); })
      .Append(Tweens::AnchorPosX(node, 3, 0.5f).SetEase(Ease::Linear));
  seq.OnComplete([&] { log.push_back("complete"); });
  EXPECT_FLOAT_EQ(seq.Duration(), 1.25f);
  Seconds(0.25);
  EXPECT_NEAR(X(), 0.5f, 1e-4f);
  EXPECT_NEAR(node->Rect().anchoredPosition.y, 2, 1e-4f);
  Seconds(0.5);
  EXPECT_NEAR(X(), 1, 1e-4f);
  EXPECT_EQ(log, (std::vector<std::string>{"callback"}));
  Seconds(0.25);
  EXPECT_NEAR(X(), 2, 1e-4f);  // the last tween starts from where the first one ended
  Seconds(0.25);
  EXPECT_NEAR(X(), 3, 1e-4f);
  EXPECT_EQ(log, (std::vector<std::string>{"callback", "complete"}));
  EXPECT_EQ(Tweens::ActiveCount(), 0);
}

TEST_F(TweenTest, RealTimeTweensIgnoreTimeScale) {
  engine::Time::SetTimeScale(0);
  auto scaled = Tweens::AnchorPosX(node, 1, 0.5f).SetEase(Ease::Linear);
  auto* other = engine::Node::Create("R");
  // SetUpdate(true) puts this tween on real time, so it finishes while game time stands still.
  Tweens::AnchorPosX(other, 1, 0.5f).SetEase(Ease::Linear).SetUpdate(true);
  Seconds(0.5);
  engine::Time::SetTimeScale(1);
  EXPECT_FLOAT_EQ(X(), 0);
  EXPECT_TRUE(scaled.IsActive());
  EXPECT_FLOAT_EQ(other->Rect().anchoredPosition.x, 1);
}

TEST_F(TweenTest, CallbackMayKillAndCreateTweens) {
  auto* other = engine::Node::Create("O");
  engine::Tween second;
  // The callback changes the set of tweens while they are being advanced. The new tween first
  // moves in the following frame, so six more frames bring it to 5.
  Tweens::AnchorPosX(node, 1, 0.1f).OnComplete([&] {
    Tweens::Kill(other);
    second = Tweens::AnchorPosX(node, 5, 0.1f).SetEase(Ease::Linear);
  });
  Tweens::AnchorPosX(other, 9, 1);
  Seconds(0.1);
  EXPECT_TRUE(second.IsActive());
  EXPECT_EQ(Tweens::ActiveCount(), 1);
  Seconds(0.1);
  EXPECT_FLOAT_EQ(X(), 5);
}

TEST_F(TweenTest, AThrowingSetterEndsOnlyItsTween) {
  base::LogCapture capture;
  auto bad = Tweens::To([] { return 0.0f; }, [](float) { throw std::runtime_error("setter broke"); }, 1.0f, 0.5f);
  [[maybe_unused]] auto good = Tweens::AnchorPosX(node, 1, 0.5f).SetEase(Ease::Linear);
  // The good tween was created after the failing one and must still reach its end.
  Seconds(0.5);
  EXPECT_FALSE(bad.IsActive());
  EXPECT_TRUE(capture.Contains("setter broke"));
  EXPECT_FLOAT_EQ(X(), 1);
}

TEST_F(TweenTest, LoopingSequenceReplaysItsChildrenBackwardsAndCompletesOnce) {
  node->Rect().anchoredPosition = {0, 0};
  int childSteps = 0, callbacks = 0, seqSteps = 0, completes = 0;
  auto seq = Tweens::NewSequence();
  // The child's two loops make one sequence pass 1 s long, with the callback at its end. Two Yoyo
  // passes take 2 s, or 120 frames, which is the sum of the steps below.
  seq.Append(Tweens::AnchorPosX(node, 1, 0.5f).SetEase(Ease::Linear).SetLoops(2, LoopType::Restart).OnStepComplete([&] {
       ++childSteps;
     }))
      .AppendCallback([&] { ++callbacks; });
  seq.SetLoops(2, LoopType::Yoyo).OnStepComplete([&] { ++seqSteps; }).OnComplete([&] { ++completes; });
  app.Step(8);  // 0.133 s: the child's first loop
  EXPECT_NEAR(X(), 8 / 60.0f / 0.5f, 1e-3f);
  app.Step(45);  // 0.883 s: its second loop
  EXPECT_NEAR(X(), (53 / 60.0f - 0.5f) / 0.5f, 1e-3f);
  EXPECT_EQ(childSteps, 1);
  EXPECT_EQ(seqSteps, 0);
  app.Step(15);  // 1.133 s: the sequence plays backwards
  // At 1.133 s the way back mirrors the time to 2 - 1.133 = 0.867 s, which lies in the child's
  // second loop: (0.867 - 0.5) / 0.5 = 0.733.
  EXPECT_NEAR(X(), (2 - 68 / 60.0f - 0.5f) / 0.5f, 1e-3f);
  EXPECT_EQ(callbacks, 1);  // callbacks fire forwards only
  EXPECT_EQ(seqSteps, 1);
  EXPECT_EQ(completes, 0);
  app.Step(45);  // 1.883 s: back in the child's first loop
  EXPECT_NEAR(X(), (2 - 113 / 60.0f) / 0.5f, 1e-3f);
  app.Step(7);
  EXPECT_NEAR(X(), 0, 1e-3f);
  EXPECT_EQ(callbacks, 1);
  EXPECT_EQ(seqSteps, 2);
  EXPECT_EQ(completes, 1);
  EXPECT_FALSE(seq.IsActive());
  EXPECT_EQ(Tweens::ActiveCount(), 0);
}

TEST_F(TweenTest, CompletingAnEndlessTweenEndsItsCurrentLoop) {
  int steps = 0, completes = 0, kills = 0;
  auto t = Tweens::AnchorPosX(node, 1, 0.5f)
               .SetEase(Ease::Linear)
               .SetLoops(-1, LoopType::Incremental)
               .OnStepComplete([&] { ++steps; })
               .OnComplete([&] { ++completes; })
               .OnKill([&] { ++kills; });
  Seconds(0.6);
  EXPECT_EQ(steps, 1);
  EXPECT_FALSE(t.IsComplete());
  // At 0.6 s one loop is done and the second is 0.1 s old. Complete ends that second loop at once,
  // firing the step, complete and kill callbacks without waiting for a frame.
  t.Complete();
  EXPECT_EQ(steps, 2);
  EXPECT_EQ(completes, 1);
  EXPECT_EQ(kills, 1);
  EXPECT_NEAR(X(), 2, 1e-3f);  // two whole increments
  EXPECT_FALSE(t.IsActive());
  Seconds(0.5);
  EXPECT_EQ(completes, 1);
}

}  // namespace
