/*
 * Drives the whole main menu against the small fixture catalogue: a test edits the records, enters
 * the menu scene, clicks nodes by name and then reads screens, lists, settings and scene names.
 * Entering builds the menu anew from the records, so levels are completed before Enter unless the
 * test is about live refresh. Each build also replaces menu, so pointers taken from an earlier one
 * have to be fetched again. Scene changes arrive as signals and are collected in scenes, whose
 * last entry belongs to the screen just opened.
 */
#include "menus/MainMenuController.h"

#include <gtest/gtest.h>

#include "core/MemCache.h"
#include "game/Signals.h"
#include "records/RemoteConfigData.h"
#include "engine/CanvasGroup.h"
#include "engine/Image.h"
#include "engine/ui/Button.h"
#include "engine/ui/ScrollRect.h"
#include "engine/ui/Slider.h"
#include "engine/ui/SwipePages.h"
#include "engine/ui/Text.h"
#include "menus/LevelEvoSelectorUI.h"
#include "menus/LevelSelectorInventionUI.h"
#include "menus/LevelSelectorUI.h"
#include "menus/MainMenuTopBar.h"
#include "menus/MenuFixture.h"
#include "menus/NestedChildScrollRect.h"
#include "menus/TopicSelectorUI.h"
#include "menus/TopicUI.h"
#include "style/Style.h"

namespace game {
namespace {

// The signal is bound to a plain function, which can't capture the fixture, so the running test's
// list is reached through this pointer. It is null outside a test, and RecordScene then drops the
// signal.
std::vector<std::string>* gScenes = nullptr;
void RecordScene(const SceneChangedSignal& s) {
  if (gScenes) gScenes->push_back(s.sceneName);
}

class MainMenuControllerTest : public testing::MenuFixture {
 protected:
  // The base class goes first because it starts the app and fills the locators. The scene's
  // builder captures this and refreshes menu on each load.
  void SetUp() override {
    MenuFixture::SetUp();
    engine::SceneManager::Register("MenuScene", [this] { menu = MainMenuController::Build(); });
    gScenes = &scenes;
    sceneChanged = SignalHub::Bind<SceneChangedSignal>(&RecordScene);
    // The returned value is dropped. The call is made for its effect on the stored id, so that the
    // check for no selected level does not see one from an earlier test.
    core::MemCache::Get<std::string>(core::MemCache::kSelectLevelId, true);
  }
  // gScenes is cleared before the base class unloads the scenes, so a signal sent during unloading
  // is not recorded.
  void TearDown() override {
    gScenes = nullptr;
    core::MemCache::Get<std::string>(core::MemCache::kSelectLevelId, true);
    MenuFixture::TearDown();
  }
  // Builds the menu scene anew, as entering the menu does, and lets it set itself up.
  void Enter() {
    // A failed ASSERT leaves only this helper, not the test that called it, so the test carries on
    // with the old menu pointer.
    ASSERT_TRUE(engine::SceneManager::LoadImmediate("MenuScene"));
    app.Step(3);
  }
  engine::Node* Find(const std::string& name) { return engine::SceneManager::FindNode(name); }
  // Presses the button component directly, without a pointer position, so the node need not be
  // visible on the screen. The two steps let the new screen and its list cells appear before the
  // caller looks at them.
  void Click(const std::string& name) {
    engine::Node* n = Find(name);
    ASSERT_NE(n, nullptr) << name;
    auto* b = n->GetComponent<engine::ui::Button>();
    ASSERT_NE(b, nullptr) << name;
    b->Click();
    app.Step(2);
  }
  std::string TextOf(const std::string& name) {
    engine::Node* n = Find(name);
    auto* t = n ? n->GetComponent<engine::ui::Text>() : nullptr;
    return t ? t->GetText() : "<none>";
  }
  // Asks for the whole parent chain, because a screen can be hidden by switching off a parent
  // while its own flag stays on.
  bool Active(engine::Component* c) { return c->Node()->ActiveInHierarchy(); }

  MainMenuController* menu = nullptr;
  std::vector<std::string> scenes;
  base::Connection sceneChanged;
};

TEST_F(MainMenuControllerTest, TopicTilesShowProgressAndOpenTheirListInPlace) {
  // Three of the 30 big levels and one evolution level. The evolution total below is 6, from two
  // chains of three levels.
  Complete({"big-1", "big-2", "big-3", "evo-a-1"});
  Enter();
  EXPECT_EQ(TextOf("topic_big/txt_info"), "(3/30)");
  EXPECT_EQ(TextOf("topic_small/txt_info"), "(0/5)");
  EXPECT_EQ(TextOf("topic_evo/txt_info"), "(1/6)");
  EXPECT_FALSE(menu->TopBar()->btnBack->Interactable());

  Click("topic_small");
  EXPECT_EQ(menu->CurrentScreen(), MainMenuController::ScreenId::Level_Selector_Normal);
  EXPECT_FALSE(Active(menu->TopicSelectorNormal()));
  EXPECT_TRUE(Active(menu->LevelSelectorNormal()));
  EXPECT_TRUE(menu->TopBar()->btnBack->Interactable());
  EXPECT_EQ(TextOf("txt_normal_header"), "Pack small");
  EXPECT_EQ(TextOf("txt_level_completed"), "(0/5)");
  // value_or("?") tells an unset id apart from an empty one, which matters after going back.
  EXPECT_EQ(Settings().selectedPackId.value_or("?"), "small");
  ASSERT_FALSE(scenes.empty());
  EXPECT_EQ(scenes.back(), "MainMenu-small");

  // Five levels make three rows; the last row has only its first tile.
  auto* list = menu->LevelSelectorNormal()->listView;
  // Two tiles to a row: five levels give rows of 2, 2 and 1, so row 2 starts with small-5 and its
  // second tile is off.
  ASSERT_EQ(list->CellCount(), 3);
  auto* last = list->VisibleCell(2);
  ASSERT_NE(last, nullptr);
  auto* row = last->Node()->GetComponent<GroupLevelUI>();
  EXPECT_EQ(row->First()->Node()->Name(), "small-5");
  EXPECT_FALSE(row->Second()->Node()->ActiveSelf());
  EXPECT_TRUE(list->VisibleCell(1)->Node()->GetComponent<GroupLevelUI>()->Second()->Node()->ActiveSelf());

  Click("btn_back");
  EXPECT_TRUE(Active(menu->TopicSelectorNormal()));
  EXPECT_FALSE(Active(menu->LevelSelectorNormal()));
  EXPECT_FALSE(menu->TopBar()->btnBack->Interactable());
  // Going back stores an empty id and does not unset it; an unset one would read "?" here.
  EXPECT_EQ(Settings().selectedPackId.value_or("?"), "");
  EXPECT_EQ(scenes.back(), "mainmenu");
}

TEST_F(MainMenuControllerTest, InventionOpensTheTimelineWithItsOwnHeader) {
  Complete({"inv-1"});
  Enter();
  Click("topic_invention");
  EXPECT_EQ(scenes.back(), "MainMenu-invention");
  EXPECT_TRUE(Active(menu->LevelSelectorInvention()));
  EXPECT_FALSE(Active(menu->LevelSelectorNormal()));
  EXPECT_TRUE(menu->TopBar()->inventionHeader->ActiveInHierarchy());
  EXPECT_FALSE(menu->TopBar()->normalHeaderGroup->ActiveInHierarchy());

  auto* list = menu->LevelSelectorInvention()->listView;
  // Cell 0 is the header, so entry i of the pack sits in cell i + 1 and the entries use the left
  // and right templates in turn.
  EXPECT_EQ(list->CellCount(), 5);  // the header and four entries
  auto* first = list->VisibleCell(1)->Node()->GetComponent<LevelInventionUI>();
  auto* second = list->VisibleCell(2)->Node()->GetComponent<LevelInventionUI>();
  auto* third = list->VisibleCell(3)->Node()->GetComponent<LevelInventionUI>();
  EXPECT_EQ(list->VisibleCell(1)->TemplateName(), "left");
  EXPECT_EQ(list->VisibleCell(2)->TemplateName(), "right");
  EXPECT_EQ(first->Node()->Name(), "inv-1");
  // The level is named "1608/Telescope"; a solved entry shows the part before the slash as its
  // time and the rest as its name.
  EXPECT_EQ(first->textTime->GetText(), "1608");
  EXPECT_EQ(first->textName->GetText(), "Telescope");
  for (engine::Image* d : first->decors) EXPECT_EQ(d->color, style::kTimelineDone);
  // inv-2 is open but unsolved, so it gives away its size only, with no name and no year.
  EXPECT_EQ(second->textName->GetText(), "10x10");
  EXPECT_EQ(second->textTime->GetText(), "");
  EXPECT_TRUE(second->button->Interactable());
  // inv-3 is still locked because inv-2 is not solved: it is dimmed and can't be pressed.
  EXPECT_FLOAT_EQ(third->canvasGroup->alpha, 0.55f);
  EXPECT_FALSE(third->button->Interactable());
}

TEST_F(MainMenuControllerTest, EvolutionTopicShowsChainsWithSeparators) {
  Complete({"evo-a-1", "evo-a-2", "evo-a-3"});
  Enter();
  // The evolution topics are on the second page, index 1.
  menu->MainScroll()->SetPage(1, false);
  app.Step();
  Click("topic_evo");
  EXPECT_EQ(scenes.back(), "mainmenu-evo");
  EXPECT_EQ(menu->CurrentScreen(), MainMenuController::ScreenId::Level_Selector_Evo);
  EXPECT_TRUE(menu->TopBar()->evoGroup->ActiveInHierarchy());
  auto* list = menu->LevelSelectorEvo()->listView;
  // Two chains with one separator between them and none after the last, so the chains are in cells
  // 0 and 2.
  ASSERT_EQ(list->CellCount(), 3);  // chain, separator, chain
  EXPECT_EQ(list->VisibleCell(1)->TemplateName(), "line");
  auto* a = list->VisibleCell(0)->Node()->GetComponent<LevelEvoUI>();
  auto* b = list->VisibleCell(2)->Node()->GetComponent<LevelEvoUI>();
  EXPECT_EQ(a->textName->GetText(), "Chain evo-a");
  EXPECT_EQ(b->textName->GetText(), "???");
  // A chain without any solved level still has its first level open, and the second waits for it.
  EXPECT_TRUE(b->levelUIs[0]->button->Interactable());
  EXPECT_FALSE(b->levelUIs[1]->button->Interactable());
}

TEST_F(MainMenuControllerTest, ComingBackReopensTheLastTopicAtItsScrollPosition) {
  Enter();
  Click("topic_big");
  auto* scroll = menu->LevelSelectorNormal()->scrollRect;
  EXPECT_NEAR(scroll->VerticalNormalizedPosition(), 1.0f, 1e-3f) << "a first opening shows the top";
  // The slider runs against the list: its value is 1 minus the normalized position, so the top
  // (1.0) is 0 and a position of 0.4 is 0.6.
  EXPECT_NEAR(menu->LevelSelectorNormal()->scrollBar->Value(), 0.0f, 1e-3f);
  scroll->SetVerticalNormalizedPosition(0.4f);
  app.Step(2);
  // at() throws when the topic has no stored position, so a missing entry fails the test too.
  EXPECT_NEAR(Settings().levelScrollPositions.at("big"), 0.4f, 1e-3f);
  EXPECT_NEAR(menu->LevelSelectorNormal()->scrollBar->Value(), 0.6f, 1e-3f);

  // Another topic keeps its own position and leaves this one's alone.
  Click("btn_back");
  Click("topic_small");
  menu->LevelSelectorNormal()->scrollRect->SetVerticalNormalizedPosition(0.9f);
  app.Step(2);
  EXPECT_NEAR(Settings().levelScrollPositions.at("big"), 0.4f, 1e-3f);
  Click("btn_back");
  Click("topic_big");
  // Sets the id the next menu starts from; going back earlier had emptied it.
  Settings().selectedPackId = "big";
  Settings().Save();

  // Leave for a level and come back: a new menu opens the same list at the same place.
  Enter();
  // menu is a new object from here on. The scroll pointer above came from the former menu, so the
  // list is reached through menu again.
  EXPECT_EQ(menu->CurrentScreen(), MainMenuController::ScreenId::Level_Selector_Normal);
  EXPECT_TRUE(Active(menu->LevelSelectorNormal()));
  EXPECT_EQ(menu->LevelSelectorNormal()->Pack().id, "big");
  EXPECT_NEAR(menu->LevelSelectorNormal()->scrollRect->VerticalNormalizedPosition(), 0.4f, 1e-3f);
  EXPECT_NEAR(menu->LevelSelectorNormal()->scrollBar->Value(), 0.6f, 1e-3f);

  // The slider drives the list.
  menu->LevelSelectorNormal()->scrollBar->SetValue(0.25f);
  app.Step();
  EXPECT_NEAR(menu->LevelSelectorNormal()->scrollRect->VerticalNormalizedPosition(), 0.75f, 1e-3f);
}

TEST_F(MainMenuControllerTest, RestoresTheEvolutionPageOrFallsBackToTheTopics) {
  // The id names an evolution pack, so the menu has to pick both the page and the open list from
  // it.
  Settings().selectedPackId = "evo";
  Enter();
  EXPECT_EQ(menu->MainScroll()->CurrentPage(), 1);
  EXPECT_EQ(menu->CurrentScreen(), MainMenuController::ScreenId::Level_Selector_Evo);
  EXPECT_TRUE(Active(menu->LevelSelectorEvo()));

  // Back before leaving: the next menu opens on the topic lists.
  Click("btn_back");
  Enter();
  EXPECT_TRUE(Active(menu->TopicSelectorEvo()));
  EXPECT_FALSE(Active(menu->LevelSelectorEvo()));

  // No pack in the catalogue has this id. The menu must then ignore it and open the first page's
  // topics.
  Settings().selectedPackId = "gone";
  Enter();
  EXPECT_EQ(menu->MainScroll()->CurrentPage(), 0);
  EXPECT_TRUE(Active(menu->TopicSelectorNormal()));
  EXPECT_EQ(menu->CurrentScreen(), MainMenuController::ScreenId::World_Normal);
}

TEST_F(MainMenuControllerTest, UnsolvedLevelGoesToTheGameSolvedOneToTheDetailHook) {
  Complete({"small-2"});
  Enter();
  LevelConfigPtr detail;
  // The hook captures a local by reference, so it must not be called once this test body has
  // ended.
  menu->onCompletedLevel = [&](LevelConfigPtr level) { detail = level; };
  Click("topic_small");
  Click("small-2");
  ASSERT_NE(detail, nullptr);
  EXPECT_EQ(detail->id, "small-2");
  // A solved level goes to the hook alone; a selected id left here would mean that the game was
  // being started as well.
  EXPECT_FALSE(core::MemCache::Get<std::string>(core::MemCache::kSelectLevelId).has_value());

  Click("small-1");
  EXPECT_EQ(core::MemCache::Get<std::string>(core::MemCache::kSelectLevelId).value_or(""), "small-1");
}

TEST_F(MainMenuControllerTest, InventoryChangesRefreshTheCounts) {
  Enter();
  EXPECT_EQ(TextOf("topic_small/txt_info"), "(0/5)");
  // This time the records change while the menu is open, and Save is what follows the edit before
  // the count is expected to move to 2 of 5.
  Complete({"small-1", "small-4"});
  Inventory().Save();
  app.Step(2);
  EXPECT_EQ(TextOf("topic_small/txt_info"), "(2/5)");
}

TEST_F(MainMenuControllerTest, PromotionTilesShowOnlyWhenEnabledAndEarned) {
  struct Case {
    bool present, enabled;
    int require;
    bool shown;
  };
  // Two levels are completed below, so a requirement of 3 is not met, 2 is just met and 0 asks for
  // nothing. A missing or disabled entry is not shown whatever it requires.
  const Case cases[] = {
      {false, true, 0, false}, {true, false, 0, false}, {true, true, 3, false},
      {true, true, 2, true},   {true, true, 0, true},
  };
  Complete({"small-1", "big-1"});
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.present << c.enabled << c.require);
    // A reference into the live record, cleared for each case so that entries do not pile up.
    // Enter comes after the edits, because the tiles are set up from them.
    auto& promos = data->Get<RemoteConfigData>().crossPromos;
    promos.clear();
    CrossPromoConfig other;
    // An entry with an id the menu has no tile for. It is enabled, yet the tile count below must
    // stay at one.
    other.id = "unknown_tile";
    other.enabled = true;
    promos.push_back(other);
    if (c.present) {
      CrossPromoConfig config;
      config.id = "more_puzzles";
      config.enabled = c.enabled;
      config.requireCompletedLevel = c.require;
      config.name = "More Puzzles";
      promos.push_back(config);
    }
    Enter();
    const auto& tiles = menu->TopicSelectorNormal()->PromoTopicUIs();
    // The tile exists in each case, even without a matching entry; only its active flag changes.
    ASSERT_EQ(tiles.size(), 1u);
    EXPECT_EQ(tiles[0]->Node()->ActiveSelf(), c.shown);
    if (c.shown) {
      EXPECT_EQ(tiles[0]->Node()->GetSiblingIndex(), static_cast<int>(tiles[0]->Node()->Parent()->ChildCount()) - 1)
          << "after the topics";
      EXPECT_EQ(TextOf("promo_more_puzzles/txt_title"), "More Puzzles");
      engine::Node* info = tiles[0]->Node()->Find("txt_info");
      ASSERT_NE(info, nullptr);
      // config.info was left empty, so its text node is switched off instead of showing a blank
      // line.
      EXPECT_FALSE(info->ActiveSelf()) << "empty info hides";
    }
  }
}

TEST_F(MainMenuControllerTest, SidewaysDragsOnAListTurnThePage) {
  Enter();
  auto* list = menu->TopicSelectorNormal()->ScrollRect();
  // The list hands sideways drags to this parent, so without the link the page could not turn from
  // a drag on the list.
  ASSERT_EQ(list->ParentScroll(), menu->MainScroll());
  const engine::Vec2 c = engine::HeadlessApp::ScreenCenterOf(list->Node());
  // 400 pixels to the left in 12 steps, on a screen 540 wide; the 0.6 seconds after it leave time
  // for the page to come to rest.
  app.Drag(c + engine::Vec2{200, 0}, c - engine::Vec2{200, 0}, 12);
  app.StepSeconds(0.6);
  EXPECT_EQ(menu->MainScroll()->CurrentPage(), 1);
  EXPECT_FALSE(list->DraggingParent());

  menu->MainScroll()->SetPage(0, false);
  app.Step();
  // An upward drag scrolls nothing sideways.
  app.Drag(c - engine::Vec2{0, 150}, c + engine::Vec2{0, 150}, 12);
  app.StepSeconds(0.6);
  EXPECT_EQ(menu->MainScroll()->CurrentPage(), 0);
}

}  // namespace
}  // namespace game
