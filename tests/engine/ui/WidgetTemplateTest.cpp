// Widgets copied from a prototype tree (the way popups and list cells are made) keep their settings
// and point at the copies of the nodes they reference, not at the prototype.
#include <gtest/gtest.h>

#include "UiFixture.h"
#include "engine/ui/Button.h"
#include "engine/ui/ScrollRect.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Text.h"

namespace engine::ui {
namespace {

// Uses the shared fixture only for its app and canvas; the prototype is built detached from both.
class WidgetTemplateTest : public testing::UiTest {};

// Builds a row whose button, label and slider each carry a setting to look for in the copies, then
// changes one copy and checks the other.
TEST_F(WidgetTemplateTest, CopiesAreIndependentAndRewired) {
  auto proto = Node::CreateDetached("Row");
  proto->Rect().sizeDelta = {400, 100};
  proto->Rect().anchorMin = proto->Rect().anchorMax = {0, 0};
  proto->AddComponent<SolidRect>();
  auto* button = proto->AddComponent<Button>();
  button->colors.fadeDuration = 0.5f;
  Node* label = Node::Create("Label", proto.get());
  label->AddComponent<Text>("Level 1", 30)->alignment = TextAnchor::MiddleCenter;
  Node* fill = Node::Create("Fill", proto.get());
  // This reference points inside the prototype, so a plain copy of the pointer would leave both
  // rows driving the prototype's fill.
  proto->AddComponent<Slider>()->fillRect = fill;
  // The template takes ownership of the prototype, so the raw pointers into it are not used after
  // this line.
  const Template row = Template::FromPrototype(std::move(proto));

  Node* a = row.Instantiate(canvas);
  Node* b = row.Instantiate(canvas);
  a->Rect().anchoredPosition = {300, 300};
  b->Rect().anchoredPosition = {300, 600};
  int clicksA = 0, clicksB = 0;
  a->GetComponent<Button>()->onClick.AddListener([&] { ++clicksA; });
  b->GetComponent<Button>()->onClick.AddListener([&] { ++clicksB; });
  // Only b's label changes; a must still read "Level 1" below.
  b->Find("Label")->GetComponent<Text>()->SetText("Level 2");
  app.Step();
  EXPECT_FLOAT_EQ(a->GetComponent<Button>()->colors.fadeDuration, 0.5f);
  EXPECT_EQ(a->Find("Label")->GetComponent<Text>()->GetText(), "Level 1");
  EXPECT_EQ(a->Find("Label")->GetComponent<Text>()->alignment, TextAnchor::MiddleCenter);
  EXPECT_EQ(a->GetComponent<Slider>()->fillRect.Get(), a->Find("Fill"));
  EXPECT_EQ(b->GetComponent<Slider>()->fillRect.Get(), b->Find("Fill"));
  // The rows are 100 tall and placed 300 apart, so one tap can't reach both buttons.
  app.Tap({500, 650});
  EXPECT_EQ(clicksA, 0);
  EXPECT_EQ(clicksB, 1);
}

}  // namespace
}  // namespace engine::ui
