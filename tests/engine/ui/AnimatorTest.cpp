/*
 * Checks that an animator plays clips by trigger, replaces a running clip and keeps a trigger set
 * while its node is inactive. SetUp builds a panel with an Icon child, gives it a Show and a Hide
 * clip, and maps the trigger Close to Hide, while Show is played by its own name. The tests step
 * frames and read scale, alpha, rotation and the list of finished clips.
 */
#include "engine/ui/Animator.h"

#include <string>
#include <vector>

#include "UiFixture.h"
#include "engine/CanvasGroup.h"

namespace engine::ui {
namespace {

class AnimatorTest : public testing::UiTest {
 protected:
  void SetUp() override {
    UiTest::SetUp();
    node = Place("Panel", 540, 960, 400, 400);
    Node::Create("Icon", node);
    animator = node->AddComponent<Animator>();
    AnimationClip show{"Show"};
    show.tracks.push_back(AnimationTrack::Scale({1, 1}, 0.25f).From(Vec2{0, 0}).WithEase(Ease::OutBack));
    show.tracks.push_back(AnimationTrack::Alpha(1, 0.25f).From(0.0f));
    // This track targets the child by name. With its delay it ends at 0.75 s, so the clip lasts
    // that long although scale and alpha are done at 0.25 s.
    show.tracks.push_back(AnimationTrack::Rotation(90, 0.5f, "Icon").Delay(0.25f).WithEase(Ease::Linear));
    animator->AddClip(show);
    AnimationClip hide{"Hide"};
    hide.tracks.push_back(AnimationTrack::Scale({0.5f, 0.5f}, 0.2f));
    animator->AddClip(hide);
    animator->MapTrigger("Close", "Hide");
    animator->onClipFinished.AddListener([this](const std::string& c) { finished.push_back(c); });
    app.Step();
  }
  Node* node = nullptr;
  Animator* animator = nullptr;
  std::vector<std::string> finished;
};

TEST_F(AnimatorTest, TriggerPlaysItsClipFromTheStartValues) {
  animator->SetTrigger("Show");
  // From-values apply at once, so nothing flashes at full size.
  EXPECT_EQ(node->Rect().localScale, Vec2(0, 0));
  EXPECT_FLOAT_EQ(node->GetCanvasGroup()->alpha, 0);
  EXPECT_TRUE(animator->IsPlaying());
  app.StepSeconds(0.125);
  EXPECT_GT(node->Rect().localScale.x, 0.5f);
  app.StepSeconds(0.25);
  EXPECT_FLOAT_EQ(node->Rect().localScale.x, 1);
  EXPECT_FLOAT_EQ(node->GetCanvasGroup()->alpha, 1);
  // The child's track waited 0.25 s and has run for the rest (23 frames in all).
  EXPECT_NEAR(node->Find("Icon")->Rect().localRotation, 90 * (23 / 60.0 - 0.25) / 0.5, 2);
  // The panel's tracks have ended but the icon is still turning, and the clip counts as finished
  // only after its last track.
  EXPECT_TRUE(finished.empty());
  app.StepSeconds(0.5);
  EXPECT_FLOAT_EQ(node->Find("Icon")->Rect().localRotation, 90);
  EXPECT_EQ(finished, std::vector<std::string>{"Show"});
  EXPECT_FALSE(animator->IsPlaying());
}

TEST_F(AnimatorTest, MappedTriggerReplacesTheRunningClip) {
  animator->SetTrigger("Show");
  app.StepSeconds(0.1);
  animator->SetTrigger("Close");
  EXPECT_EQ(animator->CurrentClip(), "Hide");
  app.StepSeconds(0.5);
  EXPECT_FLOAT_EQ(node->Rect().localScale.x, 0.5f);
  // Show was cut off by Hide, and a replaced clip is not reported as finished.
  EXPECT_EQ(finished, std::vector<std::string>{"Hide"});
}

TEST_F(AnimatorTest, TriggerWhileInactivePlaysOnActivation) {
  node->SetActive(false);
  animator->SetTrigger("Close");
  app.StepSeconds(0.5);
  // The trigger is held while the node is inactive, so half a second of frames leaves the scale
  // unchanged.
  EXPECT_FLOAT_EQ(node->Rect().localScale.x, 1);
  node->SetActive(true);
  app.StepSeconds(0.5);
  EXPECT_FLOAT_EQ(node->Rect().localScale.x, 0.5f);
  EXPECT_FALSE(animator->Play("Missing"));
}

}  // namespace
}  // namespace engine::ui
