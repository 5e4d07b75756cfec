// The menu played through the tessel binary: open a topic, scroll, come back to it, open a level.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <string>

#include "support/TesselBinary.h"

namespace {

class MenuJourneyTest : public tessel_test::TesselBinaryTest {};

TEST_F(MenuJourneyTest, BrowsesATopicAndAsksForTheGameWithTheLevel) {
  // The script scrolls by pixels of the design screen.
  ASSERT_EQ(Play("menu_browse.jsonl", "--scene MainMenu --screen 1080x1920"), 0) << output;
  EXPECT_TRUE(Printed("[MainMenu] Load level giraffe")) << output;
  EXPECT_TRUE(Printed("[GameController] Playing giraffe")) << output;
  // The list's position was kept for the topic.
  const auto settings = Record("Game.UserSettingData");
  ASSERT_TRUE(settings.is_object()) << output;
  EXPECT_TRUE(settings["levelScrollPositions"].contains("animals")) << settings.dump();
}

// The whole loop: a topic, a scroll, a level won by drags, and back by the result's list button to
// the same topic and place, the level now showing its picture.
TEST_F(MenuJourneyTest, AWonLevelShowsSolvedInTheSameTopicAndPlace) {
  ASSERT_EQ(Play("menu_win_and_return.jsonl", "--scene MainMenu"), 0) << output;
  EXPECT_TRUE(Printed("Game completed")) << output;
  const auto inventory = Record("Game.UserInventoryData");
  ASSERT_TRUE(inventory.is_object());
  EXPECT_EQ(inventory["completedLevelIds"], nlohmann::json::array({"giraffe"}));
}

}  // namespace
