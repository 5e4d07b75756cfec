/*
 * Tests tutorials from their JSON list to the overlay that shows them. A config is due when its id
 * is not yet in the player's inventory and its conditions all hold; Show then builds an overlay
 * under the given node, and closing that overlay records and saves the id. The first group of
 * tests covers this decision and the loading of good and bad files. The second steps the headless
 * app frame by frame through fades, page turns, picture loading and glyph warm-up. Texture cache
 * and font library are shared by the whole process, so some tests clear or measure them first.
 */
#include "popups/TutorialConfigs.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "BuildInfo.h"
#include "base/Log.h"
#include "engine/CanvasGroup.h"
#include "engine/Image.h"
#include "engine/Texture.h"
#include "engine/text/Font.h"
#include "engine/ui/Animator.h"
#include "platform/Assets.h"
#include "popups/TutorialUI.h"
#include "TutorialFixture.h"

namespace game {
namespace {

using testing::TutorialFixture;

// Pages get no picture and short filler texts; tests that need pictures or special texts overwrite
// the fields afterwards.
std::shared_ptr<TutorialConfig> Config(const std::string& id,
                                       std::vector<std::shared_ptr<ITutorialCondition>> conditions, int pages = 2) {
  auto config = std::make_shared<TutorialConfig>();
  config->id = id;
  config->name = "Tip " + id;
  config->conditions = std::move(conditions);
  // Titles count from 0 like the page indexes, so page 1 is called Title 1.
  for (int i = 0; i < pages; ++i) config->pages.push_back({"", "Title " + std::to_string(i), "Some words."});
  return config;
}

std::shared_ptr<ITutorialCondition> Completed(int n) { return std::make_shared<CompleteLevelTutorialCondition>(n); }
std::shared_ptr<ITutorialCondition> Size(int n) { return std::make_shared<LevelSizeTutorialCondition>(n); }

class TutorialConfigsTest : public TutorialFixture {};

TEST_F(TutorialConfigsTest, ConditionsDecideWhenATutorialIsDue) {
  // One row of the table: the player's state on one side, and whether the tutorial must be due on
  // the other.
  struct Case {
    const char* what;
    std::vector<std::shared_ptr<ITutorialCondition>> conditions;
    int completed;
    std::string playing;  // level id of the game in progress, "" for none
    bool shownBefore;
    bool due;
  };
  // Both kinds of condition are lower bounds that include the limit: with Size(15) a board 10 wide
  // fails, while 15 and 20 pass. With no game in progress, or a level id that cannot be found,
  // there is no width to compare and the size condition fails.
  const std::vector<Case> cases = {
      {"no conditions: the first level", {}, 0, "level5", false, true},
      {"already shown", {}, 3, "level5", true, false},
      {"completed below the count", {Completed(2)}, 1, "level5", false, false},
      {"completed exactly the count", {Completed(2)}, 2, "level5", false, true},
      {"completed beyond the count", {Completed(2)}, 7, "level5", false, true},
      {"board narrower than the size", {Size(15)}, 0, "level10", false, false},
      {"board exactly the size", {Size(15)}, 0, "level15", false, true},
      {"board wider than the size", {Size(15)}, 0, "level20", false, true},
      {"no game in progress", {Size(15)}, 0, "", false, false},
      {"level unknown to the catalogue", {Size(15)}, 0, "gone", false, false},
      {"all conditions must hold", {Completed(1), Size(15)}, 1, "level10", false, false},
      {"both hold", {Completed(1), Size(15)}, 1, "level20", false, true},
  };
  for (const Case& c : cases) {
    auto& inventory = Inventory();
    // The cases share one inventory, and Complete adds to the list instead of setting it, so
    // leftovers would raise the next case's count.
    inventory.completedLevelIds.clear();
    inventory.shownTutorialIds.clear();
    Complete(c.completed);
    // The same id as the config built below, as shown tutorials are matched by id.
    if (c.shownBefore) inventory.shownTutorialIds.push_back("t");
    Playing(c.playing);
    EXPECT_EQ(Config("t", c.conditions)->CanShow(), c.due) << c.what;
  }
}

TEST_F(TutorialConfigsTest, AShownTutorialIsRecordedOnceAndNeverDueAgain) {
  auto config = Config("basics", {});
  ASSERT_TRUE(config->CanShow());
  TutorialUI* ui = config->Show(Screen());
  ASSERT_NE(ui, nullptr);
  int closed = 0;
  // Counts the calls, so that an event fired twice would be noticed as well.
  ui->OnClosed.AddListener([&] { ++closed; });
  app.StepSeconds(0.3);
  EXPECT_TRUE(Inventory().shownTutorialIds.empty()) << "recorded when closed, not when opened";
  ui->Hide();
  // Hide fades first, so the event and the record come only after some frames.
  app.StepSeconds(0.3);
  EXPECT_EQ(closed, 1);
  EXPECT_EQ(Inventory().shownTutorialIds, std::vector<std::string>{"basics"});
  EXPECT_EQ(Reloaded().shownTutorialIds, std::vector<std::string>{"basics"}) << "saved";
  EXPECT_FALSE(config->CanShow());

  // Shown again by other means, it is not listed twice.
  config->Show(Screen())->Hide();
  // The second close goes through the same recording step, which must find the id already there.
  app.StepSeconds(0.3);
  EXPECT_EQ(Inventory().shownTutorialIds, std::vector<std::string>{"basics"});
}

TEST_F(TutorialConfigsTest, TheShippedListLoadsWithEveryPictureAndMeetsThePlayerInOrder) {
  // Captures the log so that problems the loader reports can be counted; the shipped list must
  // cause none.
  base::LogCapture log;
  const std::filesystem::path assets = tessel::build::kAssetsDir;
  TutorialConfigs shipped = TutorialConfigs::Load(assets / TutorialConfigs::kAssetPath);
  EXPECT_EQ(log.Count("[Tutorial]"), 0);
  ASSERT_GE(shipped.configs.size(), 5u);
  for (const auto& config : shipped.configs) {
    EXPECT_FALSE(config->name.empty()) << config->id;
    for (const TutorialPage& page : config->pages) {
      // Image paths in the list are relative to the assets folder.
      EXPECT_TRUE(std::filesystem::exists(assets / page.image)) << page.image;
      EXPECT_FALSE(page.title.empty()) << config->id;
      EXPECT_LE(page.text.size(), 220u) << "a page is a few short sentences: " << page.title;
    }
  }
  // The first level shows the basics; a player who has finished a few levels but now opens a wide
  // board meets the zoom tutorial first.
  auto firstDue = [&]() -> std::string {
    // Goes through the list in file order and returns the first tutorial that is due, or an empty
    // string if there is none. The order of entries in the file therefore decides which one wins
    // when several are due.
    for (const auto& c : shipped.configs)
      if (c->CanShow()) return c->id;
    return "";
  };
  Playing("level5");
  EXPECT_EQ(firstDue(), "how_to_play");
  Inventory().shownTutorialIds.push_back("how_to_play");
  // With the basics recorded and no level completed, nothing else is due on a board 5 wide.
  EXPECT_EQ(firstDue(), "");
  Complete(1);
  EXPECT_EQ(firstDue(), "marking");
  Playing("level15");
  // The completed level still counts, so marking remains due as well; zoom_and_pan wins because it
  // stands earlier in the list.
  EXPECT_EQ(firstDue(), "zoom_and_pan");
}

TEST_F(TutorialConfigsTest, BadFilesGiveAnEmptyListAndBadEntriesAreLeftOut) {
  base::LogCapture log;
  testing::TempRoot dir;
  auto write = [&](const std::string& name, const std::string& text) {
    // The stream is a temporary that closes at the end of this statement, so the text is on disk
    // before the path is returned.
    std::ofstream(dir.Path() / name) << text;
    return dir.Path() / name;
  };
  EXPECT_TRUE(TutorialConfigs::Load(dir.Path() / "missing.json").configs.empty());
  EXPECT_TRUE(TutorialConfigs::Load(write("garbage.json", "{not json")).configs.empty());
  // Valid JSON, but the top level is an array where an object with a tutorials key is expected.
  EXPECT_TRUE(TutorialConfigs::Load(write("list.json", R"([{"id": "a"}])")).configs.empty());
  // One byte over the limit.
  EXPECT_TRUE(
      TutorialConfigs::Load(write("huge.json", std::string(TutorialConfigs::kMaxFileBytes + 1, ' '))).configs.empty());
  // One message for each of the four files above: missing, not JSON, wrong shape and too large.
  EXPECT_EQ(log.Count("[Tutorial]"), 4);

  // A valid pages part shared by the entries, so that each bad entry fails for its own reason
  // only.
  const std::string page = R"("pages": [{"image": "x.png", "title": "T", "text": "Words."}])";
  // Eight entries, of which two are good. An unknown condition type drops the whole entry instead
  // of being ignored, which would make the tutorial due too early.
  TutorialConfigs mixed = TutorialConfigs::Load(write("mixed.json", R"({"tutorials": [
    {"id": "good", "name": "Good", "conditions": [{"type": "CompleteLevel", "completeLevel": 2}], )" +
                                                                        page + R"(},
    {"id": "unknown_kind", "conditions": [{"type": "Moon", "phase": 3}], )" +
                                                                        page + R"(},
    {"id": "negative", "conditions": [{"type": "LevelSize", "levelSize": -1}], )" +
                                                                        page + R"(},
    {"id": "no_pages", "pages": []},
    {"name": "no id", )" + page + R"(},
    {"id": "good", )" + page + R"(},
    42,
    {"id": "sized", "conditions": [{"type": "LevelSize", "levelSize": 15}], )" +
                                                                        page + R"(}
  ]})"));
  ASSERT_EQ(mixed.configs.size(), 2u);
  // The first entry with this id is kept and the later one dropped; the name Good shows which of
  // them survived, as the second has no name.
  EXPECT_EQ(mixed.configs[0]->id, "good");
  EXPECT_EQ(mixed.configs[0]->name, "Good");
  ASSERT_EQ(mixed.configs[0]->conditions.size(), 1u);
  auto* complete = dynamic_cast<CompleteLevelTutorialCondition*>(mixed.configs[0]->conditions[0].get());
  ASSERT_NE(complete, nullptr);
  EXPECT_EQ(complete->completeLevel, 2);
  EXPECT_EQ(mixed.configs[1]->id, "sized");
  EXPECT_EQ(mixed.configs[1]->name, "sized") << "the id stands in for a missing name";
  EXPECT_NE(dynamic_cast<LevelSizeTutorialCondition*>(mixed.configs[1]->conditions[0].get()), nullptr);
  // The six are the unknown condition, the negative size, the empty pages, the missing id, the
  // repeated id and the bare number.
  EXPECT_EQ(log.Count("left out"), 6);
}

class TutorialUITest : public TutorialFixture {};

TEST_F(TutorialUITest, ShowFadesInNextStepsThePagesAndTheLastPageCloses) {
  auto config = Config("steps", {}, 3);
  TutorialUI* ui = config->Show(Screen());
  auto* panel = ui->Node()->Find("panel");
  auto* cover = ui->Node()->Find("img_black_cover")->GetComponent<engine::Graphic>();
  // Show has set the start of the fade, but no frame has run yet.
  EXPECT_FLOAT_EQ(panel->GetComponent<engine::CanvasGroup>()->alpha, 0.0f);
  EXPECT_FLOAT_EQ(cover->color.a, 0.0f);
  app.StepSeconds(0.3);
  EXPECT_FLOAT_EQ(panel->GetComponent<engine::CanvasGroup>()->alpha, 1.0f);
  EXPECT_NEAR(cover->color.a, TutorialUI::kCoverAlpha, 1e-4);
  EXPECT_NEAR(panel->Rect().localScale.x, 1.0f, 1e-4);

  auto pageAlpha = [&](int i) {
    // PageClip gives the name of the page's node, so the path can be built from the index.
    return panel->Find("pages/" + TutorialUI::PageClip(i))->GetComponent<engine::CanvasGroup>()->alpha;
  };
  auto visible = [&](const char* name) { return panel->Find(name)->ActiveSelf(); };
  EXPECT_EQ(ui->CurrentPage(), 0);
  EXPECT_FLOAT_EQ(pageAlpha(0), 1.0f);
  EXPECT_FLOAT_EQ(pageAlpha(1), 0.0f);
  EXPECT_TRUE(visible("btn_next"));
  EXPECT_FALSE(visible("btn_done"));

  TapNode(panel->Find("btn_next"));
  app.StepSeconds(0.4);
  EXPECT_EQ(ui->CurrentPage(), 1);
  EXPECT_FLOAT_EQ(pageAlpha(0), 0.0f);
  EXPECT_FLOAT_EQ(pageAlpha(1), 1.0f);
  // Called directly this time, as the button and the method must lead to the same step.
  ui->Next();
  app.StepSeconds(0.4);
  EXPECT_EQ(ui->CurrentPage(), 2);
  EXPECT_FALSE(visible("btn_next"));
  EXPECT_TRUE(visible("btn_done"));
  ui->Next();  // nothing after the last page
  app.StepSeconds(0.4);
  EXPECT_EQ(ui->CurrentPage(), 2);
  EXPECT_FLOAT_EQ(pageAlpha(2), 1.0f);

  bool goneWhenClosed = false;
  // The overlay's node is destroyed during the test, after which a plain pointer to it could no
  // longer be asked anything; the handle then gives null.
  engine::NodeHandle handle = ui->Node();
  // Listeners run when the node is already marked for destruction but still reachable through the
  // handle.
  ui->OnClosed.AddListener([&] { goneWhenClosed = handle->IsDestroyPending(); });
  TapNode(panel->Find("btn_done"));
  // Half the fade leaves the overlay alive; the full length added below brings the total to one
  // and a half times the fade, which is past its end.
  app.StepSeconds(TutorialUI::kHideSeconds / 2);
  EXPECT_TRUE(handle.Get()) << "fades out first";
  app.StepSeconds(TutorialUI::kHideSeconds);
  EXPECT_FALSE(handle.Get());
  EXPECT_TRUE(goneWhenClosed);
}

// The opening frame decodes no picture (the panel is still transparent); they follow a frame at a
// time, or at once when the player turns the page first. A missing one hides its frame as before.
TEST_F(TutorialUITest, LaterPagePicturesLoadAfterTheOpeningFrame) {
  auto config = Config("pictures", {}, 4);
  config->pages[0].image = "tutorials/clues.png";
  config->pages[1].image = "tutorials/drag_fill.png";
  config->pages[2].image = "tutorials/hearts.png";
  config->pages[3].image = "tutorials/no-such-picture.png";
  auto art = [](TutorialUI* ui, int i) {
    return ui->Node()->Find("panel/pages/" + TutorialUI::PageClip(i) + "/img_art");
  };
  auto sprite = [&](TutorialUI* ui, int i) { return art(ui, i)->GetComponent<engine::Image>()->sprite != nullptr; };

  TutorialUI* ui = config->Show(Screen());
  EXPECT_FALSE(sprite(ui, 0));
  app.Step();
  EXPECT_TRUE(sprite(ui, 0));
  EXPECT_FALSE(sprite(ui, 1));
  // Decoded on another thread, then the same cached texture a load would give.
  const auto first = engine::Texture::Loaded((platform::AssetsRoot() / "tutorials/clues.png").string());
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(art(ui, 0)->GetComponent<engine::Image>()->sprite->GetTexture(), first);
  app.Step();
  EXPECT_TRUE(sprite(ui, 1));
  EXPECT_FALSE(sprite(ui, 2));
  // Two frames, one for page 2 and one for page 3, whose file does not exist.
  app.Step(2);
  EXPECT_TRUE(sprite(ui, 2));
  EXPECT_FALSE(art(ui, 3)->ActiveSelf());
  // The frame around the picture goes too, or an empty border would remain.
  EXPECT_FALSE(art(ui, 3)->Parent()->Find("img_art_frame")->ActiveSelf());
  // Closes at once, so the first overlay is out of the way before the second is shown.
  ui->hideAnim = false;
  ui->Hide();

  TutorialUI* quick = config->Show(Screen());
  // Turning the page loads everything still waiting, not just the page being turned to, which is
  // why page 2 has its picture below as well.
  quick->Next();  // before any frame ran
  EXPECT_TRUE(sprite(quick, 1));
  EXPECT_TRUE(sprite(quick, 2));
}

// Pictures decoded ahead (while a level settles) show on the same frames; a later prefetch of
// another tutorial leaves the first to decode its own.
TEST_F(TutorialUITest, PrefetchedPicturesShowOnTheSameFrames) {
  // Textures cached by an earlier test would hide whether the prefetch did anything.
  engine::Texture::ClearCache();
  auto config = Config("ahead", {}, 2);
  config->pages[0].image = "tutorials/clues.png";
  config->pages[1].image = "tutorials/hearts.png";
  auto other = Config("other", {}, 1);
  other->pages[0].image = "tutorials/drag_fill.png";
  auto sprite = [](TutorialUI* ui, int i) {
    auto* art = ui->Node()->Find("panel/pages/" + TutorialUI::PageClip(i) + "/img_art");
    return art->GetComponent<engine::Image>()->sprite;
  };

  TutorialUI::Prefetch(*config);
  TutorialUI* ui = config->Show(Screen());
  // Even a picture that is ready waits for the first frame, so the pacing is the same with and
  // without a prefetch.
  EXPECT_EQ(sprite(ui, 0), nullptr);
  app.Step();
  ASSERT_NE(sprite(ui, 0), nullptr);
  EXPECT_EQ(sprite(ui, 0)->GetTexture()->Name(), "clues");
  EXPECT_EQ(sprite(ui, 1), nullptr);
  app.Step();
  ASSERT_NE(sprite(ui, 1), nullptr);
  EXPECT_EQ(sprite(ui, 1)->GetTexture()->Name(), "hearts");
  ui->hideAnim = false;
  ui->Hide();

  engine::Texture::ClearCache();
  TutorialUI::Prefetch(*config);
  // Prefetching the second tutorial must not break the first: its pictures still have to arrive,
  // and must be its own.
  TutorialUI::Prefetch(*other);
  TutorialUI* again = config->Show(Screen());
  // Loads all remaining pictures without running a frame.
  again->LoadPendingPictures();
  ASSERT_NE(sprite(again, 0), nullptr);
  EXPECT_EQ(sprite(again, 0)->GetTexture()->Name(), "clues");
  ASSERT_NE(sprite(again, 1), nullptr);
  again->hideAnim = false;
  again->Hide();
  TutorialUI* third = other->Show(Screen());
  app.Step();
  ASSERT_NE(sprite(third, 0), nullptr);
  EXPECT_EQ(sprite(third, 0)->GetTexture()->Name(), "drag_fill");
}

// Texts laid out ahead in a thrown-away overlay leave their glyphs for the real one, which then opens
// without rasterising; the warm-up leaves nothing behind on screen and runs once.
TEST_F(TutorialUITest, PrefetchedTextsOpenWithTheirGlyphsReady) {
  auto& fonts = engine::text::FontLibrary::Default();
  auto config = Config("glyphs", {}, 2);
  // The special texts sit on different pages, so the warm-up must cover both; they need at least
  // one glyph not drawn before, or the generation could not rise below.
  config->pages[0].title = "Vexing quizzes";
  config->pages[1].text = "Jumpy wombats fix {#} $7.42 loaves";
  EXPECT_FALSE(TutorialUI::TextsWaiting());
  TutorialUI::PrefetchTexts(*config, Screen());
  ASSERT_TRUE(TutorialUI::TextsWaiting());
  // Taken before the warm-up, which builds a temporary overlay under this same node.
  const std::size_t children = Screen()->ChildCount();
  const auto before = fonts.Generation();
  TutorialUI::WarmPrefetchedTexts();
  EXPECT_FALSE(TutorialUI::TextsWaiting());
  // The generation rises when glyphs are added, so a higher number shows that the warm-up really
  // drew new ones.
  EXPECT_GT(fonts.Generation(), before);
  EXPECT_EQ(Screen()->ChildCount(), children) << "the warm-up overlay is gone";
  const auto warmed = fonts.Generation();
  TutorialUI* ui = config->Show(Screen());
  // Enough frames to draw each page through its fade; the generation is compared only after both
  // have been on screen.
  for (int i = 0; i < 30; ++i) app.Step();
  ui->Next();
  for (int i = 0; i < 30; ++i) app.Step();
  EXPECT_EQ(fonts.Generation(), warmed) << "both pages drew with glyphs already in the atlas";
}

TEST_F(TutorialUITest, WithoutHideAnimationItGoesAtOnceAndWithoutAnimatorNextDoesNothing) {
  auto config = Config("quick", {}, 2);
  TutorialUI* ui = config->Show(Screen());
  ui->hideAnim = false;
  int closed = 0;
  ui->OnClosed.AddListener([&] { ++closed; });
  ui->Hide();
  // No frame has run, so the event must have fired inside Hide itself.
  EXPECT_EQ(closed, 1);
  ui->Hide();  // a second tap while it goes
  EXPECT_EQ(closed, 1);

  // An overlay template of its own, with a panel but no animator.
  config->tutorialUI = [](engine::Node* parent) {
    // This function replaces the standard overlay: it receives the parent node, builds the parts,
    // shows the overlay itself and returns it. The animator in the parts is left unset on purpose.
    auto* root = engine::Node::Create("BareTutorial", parent);
    TutorialUI::Parts parts;
    parts.cover = engine::Node::Create("img_black_cover", root)->AddComponent<engine::Image>();
    parts.panel = engine::Node::Create("panel", root)->AddComponent<engine::CanvasGroup>();
    auto* ui = root->AddComponent<TutorialUI>(parts);
    ui->Show();
    return ui;
  };
  TutorialUI* bare = config->Show(Screen());
  ASSERT_EQ(bare->Node()->Name(), "BareTutorial");
  bare->Next();
  app.StepSeconds(0.4);
  // The config has two pages, so a step was possible; without an animator Next leaves the index
  // alone.
  EXPECT_EQ(bare->CurrentPage(), 0);
}

}  // namespace
}  // namespace game
