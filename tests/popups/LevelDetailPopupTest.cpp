/*
 * Checks what the level detail popup makes of the level handed to it: the name shown, the fact
 * texts, the picture and the id passed back on replay. The name rule is tested alone as a static
 * function; the other tests show the popup, settle, read its nodes and tap replay, which must
 * close it with or without a callback.
 */
#include "popups/LevelDetailPopup.h"

#include <gtest/gtest.h>

#include "GamePopupFixture.h"
#include "engine/Image.h"

namespace game {
namespace {

using testing::GamePopupFixture;

TEST(LevelDetailPopupNameTest, ShowsThePartAfterTheFirstSlash) {
  // The shown part ends at a second slash, so "Animals/Cat/Old" gives "Cat" and not "Cat/Old". A
  // name without a slash is shown whole.
  const std::pair<const char*, const char*> cases[] = {
      {"Cat", "Cat"}, {"Animals/Cat", "Cat"}, {"Animals/Cat/Old", "Cat"}, {"Cat/", ""}, {"", ""}, {"/Cat", "Cat"},
  };
  for (const auto& [name, shown] : cases) EXPECT_EQ(LevelDetailPopup::DisplayName(name), shown) << name;
}

class LevelDetailPopupTest : public ::testing::Test, public GamePopupFixture {
 protected:
  // Passing nullopt leaves the level without a name, and withPicture false leaves spr null.
  static LevelConfigPtr Level(std::optional<std::string> name, bool withPicture = true) {
    auto level = std::make_shared<LevelConfig>();
    level->id = "animals_7";
    level->name = std::move(name);
    level->factTitle = "Did you know?";
    level->factDesc = "Cats sleep for most of the day.";
    if (withPicture) {
      auto picture = std::make_shared<platform::Picture>();
      picture->name = "cat";
      picture->width = 4;
      picture->height = 3;
      // Twelve pixels, to match 4 x 3; change the sizes and this count together.
      picture->pixels.assign(12, platform::Rgba{0.9f, 0.5f, 0.1f, 1});
      level->spr = picture;
    }
    return level;
  }
};

TEST_F(LevelDetailPopupTest, ShowsTheLevelAndReplayHandsItsIdBack) {
  std::vector<std::string> replayed;
  system->Show<LevelDetailPopup>().data =
      LevelDetailPopup::Data{Level("Animals/Cat"), [&](const std::string& id) { replayed.push_back(id); }};
  Settle();
  EXPECT_EQ(Text("panel/txt_name"), "Cat");
  EXPECT_EQ(Text("panel/txt_fact_title"), "Did you know?");
  EXPECT_EQ(Text("panel/txt_fact_desc"), "Cats sleep for most of the day.");
  auto* picture = Find("panel/img_picture")->GetComponent<engine::Image>();
  ASSERT_TRUE(picture->sprite);
  // Width and height differ, so swapping them would be noticed.
  EXPECT_EQ(picture->sprite->GetTexture()->Width(), 4);
  EXPECT_EQ(picture->sprite->GetTexture()->Height(), 3);
  EXPECT_TRUE(picture->Enabled());

  Tap("panel/buttons/btn_replay");
  // The callback gets the level's id rather than its name, and has run before the closing is
  // waited for.
  EXPECT_EQ(replayed, std::vector<std::string>{"animals_7"});
  Settle();
  EXPECT_EQ(system->StackCount(), 0u);
}

TEST_F(LevelDetailPopupTest, ALevelWithoutNameOrPictureShowsWhatItHas) {
  system->Show<LevelDetailPopup>().data = LevelDetailPopup::Data{Level(std::nullopt, false), nullptr};
  Settle();
  EXPECT_EQ(Text("panel/txt_name"), "");
  EXPECT_EQ(Text("panel/txt_fact_title"), "Did you know?");
  EXPECT_FALSE(Find("panel/img_picture")->GetComponent<engine::Image>()->Enabled());
  Tap("panel/buttons/btn_replay");  // no callback: closes all the same
  Settle();
  EXPECT_EQ(system->StackCount(), 0u);
}

}  // namespace
}  // namespace game
