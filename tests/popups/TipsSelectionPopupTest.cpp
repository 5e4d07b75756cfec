/*
 * Checks the popup that lists the tutorials and opens one inside itself. The fixture fills the
 * shared tutorial list before a test opens the popup, and the tests then tap cells and read three
 * things: the popup's open tutorial, the alpha of its panel, and the ids recorded as shown.
 * Viewing a tip from the list must leave that record alone, while showing one directly on the
 * screen adds to it. The popup instance is reused between openings, so its state has to be right
 * again each time.
 */
#include "popups/TipsSelectionPopup.h"

#include <gtest/gtest.h>

#include "engine/CanvasGroup.h"
#include "engine/ui/Text.h"
#include "popups/TutorialUI.h"
#include "TutorialFixture.h"

namespace game {
namespace {

class TipsSelectionPopupTest : public testing::TutorialFixture {
 protected:
  void SetUp() override {
    TutorialFixture::SetUp();
    for (const char* id : {"how_to_play", "zoom", "hints"}) {
      auto config = std::make_shared<TutorialConfig>();
      config->id = id;
      config->name = std::string("Tip ") + id;
      // No test here completes a level, so this condition is never met and a listed tip cannot owe
      // its place to being due.
      config->conditions.push_back(std::make_shared<CompleteLevelTutorialCondition>(99));
      config->pages = {{"", "One", "First page."}, {"", "Two", "Second page."}};
      tutorials.configs.push_back(config);
    }
  }

  TipsSelectionPopup* Open() {
    system->Show<TipsSelectionPopup>();
    Settle();
    // Null when something else, or nothing, is on top.
    return dynamic_cast<TipsSelectionPopup*>(system->Top());
  }
  static std::string Label(TipSelectionCell* cell) {
    return cell->Node()->Find("txt_tip")->GetComponent<engine::ui::Text>()->GetText();
  }
};

TEST_F(TipsSelectionPopupTest, ListsEveryTutorialWhateverItsConditionsOrHistory) {
  Inventory().shownTutorialIds = {"zoom"};
  TipsSelectionPopup* popup = Open();
  ASSERT_NE(popup, nullptr);
  auto cells = popup->Cells();
  ASSERT_EQ(cells.size(), 3u);
  EXPECT_EQ(Label(cells[0]), "Tip how_to_play");
  EXPECT_EQ(Label(cells[1]), "Tip zoom");
  EXPECT_EQ(Label(cells[2]), "Tip hints");
  EXPECT_FALSE(popup->Node()->Find("panel/viewport/content/TipSelectionCell")->ActiveSelf())
      << "the template stays hidden";

  // Shown again later, the same instance does not list them twice.
  TapNode(popup->Node()->Find("panel/btn_close"));
  Settle();
  // The same pointer comes back, so a list filled on each opening without clearing would show six
  // cells here.
  EXPECT_EQ(Open(), popup);
  EXPECT_EQ(popup->Cells().size(), 3u);
}

TEST_F(TipsSelectionPopupTest, AShownTutorialIsListedAndViewingItThereRecordsNothing) {
  // Shown once by the game screen: recorded, and never due again.
  const TutorialConfig& zoom = *tutorials.configs[1];
  // The id is recorded on closing, so the tutorial is hidden straight away and the frames that
  // follow let it finish.
  zoom.Show(Screen())->Hide();
  app.StepSeconds(0.3);
  ASSERT_EQ(Inventory().shownTutorialIds, std::vector<std::string>{"zoom"});
  EXPECT_FALSE(zoom.CanShow());

  TipsSelectionPopup* popup = Open();
  auto* panel = popup->Node()->Find("panel")->GetComponent<engine::CanvasGroup>();
  TapNode(popup->Cells()[1]->Node());
  app.StepSeconds(0.4);
  TutorialUI* ui = popup->OpenTutorial();
  ASSERT_NE(ui, nullptr);
  EXPECT_EQ(ui->Node()->Parent(), popup->Node()) << "shown inside the popup";
  EXPECT_FLOAT_EQ(panel->alpha, 0.0f);
  // Alpha alone would only make the list invisible; this also keeps it from taking taps meant for
  // the tutorial.
  EXPECT_FALSE(panel->interactable);

  // Through its pages and closed: the list comes back at once, the record is unchanged.
  TapNode(ui->Node()->Find("panel/btn_next"));
  app.StepSeconds(0.4);
  TapNode(ui->Node()->Find("panel/btn_done"));
  // A single frame is enough, since the list must not wait for a fade.
  app.Step();
  EXPECT_EQ(popup->OpenTutorial(), nullptr);
  EXPECT_FLOAT_EQ(panel->alpha, 1.0f);
  EXPECT_TRUE(panel->interactable);
  EXPECT_EQ(Inventory().shownTutorialIds, std::vector<std::string>{"zoom"});

  // A tip never shown before stays unrecorded when viewed from the list.
  TapNode(popup->Cells()[2]->Node());
  app.StepSeconds(0.4);
  ASSERT_NE(popup->OpenTutorial(), nullptr);
  popup->OpenTutorial()->Hide();
  app.Step();
  // Read back from disk, so a record saved by mistake would show up too.
  EXPECT_EQ(Reloaded().shownTutorialIds, std::vector<std::string>{"zoom"});
}

TEST_F(TipsSelectionPopupTest, ClosingThePopupTakesAnOpenTipWithIt) {
  TipsSelectionPopup* popup = Open();
  TapNode(popup->Cells()[0]->Node());
  app.StepSeconds(0.4);
  ASSERT_NE(popup->OpenTutorial(), nullptr);
  system->PopTo(0);
  Settle();
  EXPECT_EQ(popup->OpenTutorial(), nullptr);
  EXPECT_TRUE(Inventory().shownTutorialIds.empty());
  EXPECT_EQ(Open(), popup);
  // The reused popup had its panel faded out when it was closed; without a reset it would open
  // with an invisible list.
  EXPECT_FLOAT_EQ(popup->Node()->Find("panel")->GetComponent<engine::CanvasGroup>()->alpha, 1.0f);
}

}  // namespace
}  // namespace game
