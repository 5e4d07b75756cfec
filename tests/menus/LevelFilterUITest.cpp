/*
 * Walks a LevelFilterUI with three sizes through reset, a new choice and a repeated choice. Each
 * of them hides the panel, but only the new choice raises the change event, so the test shows the
 * panel again before each choice and compares the full list of events.
 */
#include "menus/LevelFilterUI.h"

#include <gtest/gtest.h>

#include "base/Log.h"
#include "engine/Application.h"
#include "engine/Canvas.h"
#include "engine/Image.h"
#include "engine/Node.h"
#include "engine/ui/Button.h"

namespace game {
namespace {

TEST(LevelFilterUITest, SelectingColoursHidesAndAnnouncesOnce) {
  base::Log::SetStderr(false);
  engine::HeadlessApp app{540, 960};
  app.Start();
  auto* root = engine::Node::Create("root");
  root->AddComponent<engine::Canvas>();
  LevelFilterUI* filter = LevelFilterUI::Create(root, {10, 15, 20});
  std::vector<int> events;
  filter->OnFilterChanged.AddListener([&](int size) { events.push_back(size); });
  const auto& buttons = filter->Buttons();
  ASSERT_EQ(buttons.size(), 3u);

  filter->Reset();
  // Reset falls back to the first size in the list.
  EXPECT_EQ(filter->CurrentSize(), 10);
  EXPECT_TRUE(events.empty()) << "reset raises nothing";
  EXPECT_FALSE(filter->Node()->ActiveSelf());

  filter->Show();
  buttons[1]->button->Click();
  EXPECT_EQ(filter->CurrentSize(), 15);
  EXPECT_EQ(events, std::vector<int>{15});
  EXPECT_FALSE(filter->Node()->ActiveSelf());
  // Compares colours with each other rather than with fixed values: the selected button stands out
  // and the other two match.
  EXPECT_NE(buttons[1]->image->color, buttons[0]->image->color);
  EXPECT_EQ(buttons[0]->image->color, buttons[2]->image->color);

  // The selected button again only hides the panel.
  filter->Show();
  filter->SelectButton(buttons[1], true);
  EXPECT_EQ(events, std::vector<int>{15});
  EXPECT_FALSE(filter->Node()->ActiveSelf());
}

}  // namespace
}  // namespace game
