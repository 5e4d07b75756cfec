/*
 * Taps toggles and compares a compact log of their events: the toggle's name, then "+" for on or
 * "-" for off. The log records order as well as count, which matters in a group, where one tap can
 * change two toggles.
 */
#include "engine/ui/Toggle.h"

#include <string>

#include "UiFixture.h"

namespace engine::ui {
namespace {

class ToggleTest : public testing::UiTest {
 protected:
  // A null group makes a standalone toggle. The listener keeps the name pointer, not a copy, so
  // the name must outlive the toggle; the tests pass literals.
  Toggle* Make(const char* name, float x, ToggleGroup* group) {
    Node* n = Place(name, x, 300, 100, 100);
    n->AddComponent<SolidRect>();
    Node* check = Node::Create("Checkmark", n);
    auto* t = n->AddComponent<Toggle>();
    t->checkmark = check;
    t->SetGroup(group);
    t->onValueChanged.AddListener([this, name](bool on) { log += std::string(name) + (on ? "+" : "-"); });
    return t;
  }
  std::string log;
};

TEST_F(ToggleTest, TapFlipsAndWithoutNotifyIsSilent) {
  Toggle* t = Make("sound", 200, nullptr);
  app.Step();
  EXPECT_FALSE(t->checkmark->ActiveSelf());
  app.Tap({200, 300});
  EXPECT_TRUE(t->IsOn());
  EXPECT_TRUE(t->checkmark->ActiveSelf());
  app.Tap({200, 300});
  EXPECT_EQ(log, "sound+sound-");
  t->SetIsOnWithoutNotify(true);
  EXPECT_EQ(log, "sound+sound-");
  EXPECT_TRUE(t->checkmark->ActiveSelf());
}

TEST_F(ToggleTest, GroupKeepsOneOn) {
  Node* g = Node::Create("Sizes", canvas);
  auto* group = g->AddComponent<ToggleGroup>();
  Toggle* a = Make("a", 200, group);
  Toggle* b = Make("b", 400, group);
  app.Step();
  app.Tap({200, 300});
  app.Tap({400, 300});
  EXPECT_FALSE(a->IsOn());
  EXPECT_TRUE(b->IsOn());
  EXPECT_EQ(group->ActiveToggle(), b);
  // The one that is on can not be switched off by tapping it again...
  app.Tap({400, 300});
  EXPECT_TRUE(b->IsOn());
  // Tapping b first turns a off and then reports b on. The refused second tap on b adds nothing.
  EXPECT_EQ(log, "a+a-b+");
  // ...unless the group allows it.
  group->allowSwitchOff = true;
  app.Tap({400, 300});
  EXPECT_FALSE(group->AnyTogglesOn());
}

}  // namespace
}  // namespace engine::ui
