/*
 * Plays the end-of-level view frame by frame in a headless app and checks its texts, timing,
 * layout and drawn pixels. The fixture registers the services the view reads, then creates the
 * view under a canvas. A test hands a level to StartShow, which starts Show as a routine, and
 * RunShow steps the app until that routine ends. The names, facts, chain and buttons fade in after
 * that point, so tests of the finished view step on past the last fade. Time is counted in frames
 * of 1/60 s, and the fixture's time scale shortens the waits of the screenshot tests.
 */
#include "board/ResultUI.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <atomic>
#include <cmath>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "BoardFixture.h"
#include "base/Locator.h"
#include "base/Log.h"
#include "board/CometGenerator.h"
#include "data/DataSystem.h"
#include "records/UserInventoryData.h"
#include "engine/Application.h"
#include "engine/Canvas.h"
#include "engine/CanvasGroup.h"
#include "engine/Graphic.h"
#include "engine/Image.h"
#include "engine/Time.h"
#include "engine/Tween.h"
#include "engine/ui/Button.h"
#include "engine/ui/Text.h"
#include "puzzle/GameLevelConfigs.h"
#include "puzzle/LevelRuntimeData.h"
#include "style/Style.h"

namespace game {
namespace {

// Length of one app step in seconds. The timing checks multiply frame counts by it, so they hold
// only while a step advances the clock by this much.
constexpr double kFrame = 1.0 / 60;
// Screens of a quarter of the design in pixels keep the software drawing of each frame quick; layout
// units are then 4 pixels.
constexpr int kSmallWidth = 270, kSmallHeight = 480;
// 1080 / 270 = 4, so a frame 800 units wide covers 200 pixels on this screen.
constexpr float kUnitsPerPixel = 1080.0f / kSmallWidth;

// The process id keeps test programs running side by side apart, and the counter does the same for
// tests within one process, so no two fixtures share their records.
std::filesystem::path FreshTempDir() {
  static std::atomic<int> counter{0};
  auto dir = std::filesystem::temp_directory_path() /
             ("tessel-result-" + std::to_string(::getpid()) + "-" + std::to_string(counter++));
  // Process ids get reused, so a folder left by an earlier run may carry the same name. Its old
  // records would make levels count as completed.
  std::filesystem::remove_all(dir);
  std::filesystem::create_directories(dir);
  return dir;
}

// Builds a level without going through a catalogue. For the name and facts, an absent optional and
// an empty string are different inputs, and the tests use both.
LevelConfigPtr Level(const std::string& id, const std::vector<std::string>& picture, std::optional<std::string> name,
                     std::optional<std::string> factTitle = {}, std::optional<std::string> factDesc = {},
                     platform::Rgba colour = {0.9f, 0.2f, 0.3f, 1}) {
  auto level = std::make_shared<LevelConfig>();
  level->id = id;
  level->name = std::move(name);
  level->factTitle = std::move(factTitle);
  level->factDesc = std::move(factDesc);
  level->spr = std::make_shared<const platform::Picture>(testing::PictureFromText(picture, colour));
  return level;
}

// The first `coloured` cells of a width × height picture (in reading order) are coloured.
std::vector<std::string> Partly(int width, int height, int coloured) {
  std::vector<std::string> rows(height, std::string(width, '.'));
  // Reading order turns an index into a row and a column: with width 5, cell 7 is row 1, column 2.
  // The count must not exceed width × height, or the row index runs past the end.
  for (int i = 0; i < coloured; ++i) rows[i / width][i % width] = '#';
  return rows;
}

// A game screen holding the result view, with the services it reads registered: the layout helper,
// a catalogue with the evolution chain "evo-owl" of four levels, and the records in a temporary folder.
class ResultUITest : public ::testing::Test {
 protected:
  // Members are initialised in the order of their declaration, not of this list. The helper is
  // built from configs, so configs has to stay declared before it.
  explicit ResultUITest(int width = kSmallWidth, int height = kSmallHeight)
      : app(width, height),
        configs(testing::FixtureConfigs()),
        helper(configs, ScreenMetrics::Full(static_cast<float>(width), static_cast<float>(height))) {}

  // The services have to be registered before Rebuild creates the view at the end, because the
  // view looks them up. Derived fixtures choose the screen size, backdrop and time scale in their
  // constructors, which run before this.
  void SetUp() override {
    base::Log::SetStderr(false);
    dataDir = FreshTempDir();
    data = std::make_unique<DataSystem>(dataDir);
    data->Load();
    LevelEvoPack pack;
    pack.id = "evolution";
    LevelEvoConfig chain{"evo-owl", "Owl", {}};
    for (int i = 1; i <= 4; ++i) {
      chain.levelConfigs.push_back(Level("evo-owl-" + std::to_string(i), testing::Square(5), "Owl " + std::to_string(i),
                                         "Night Eyes", "Owls cannot move their eyes, so they turn their heads."));
    }
    pack.levelConfigs.push_back(chain);
    catalogue.levelEvoPacks.push_back(pack);
    catalogue.InitCaching();
    base::Locator<VisualHelper>::Set(&helper);
    base::Locator<GameLevelConfigs>::Set(&catalogue);
    // The locator gets a plain pointer while the fixture keeps ownership, which is why TearDown
    // resets the locator before it frees the data.
    base::Locator<DataSystem>::Set(data.get());
    // The scale is global to the engine, not part of this app. TearDown puts it back to 1 so that
    // later tests run at normal speed.
    engine::Time::SetTimeScale(timeScale);

    canvas = engine::Node::Create("Canvas");
    canvas->AddComponent<engine::Canvas>();
    auto* background = engine::Node::Create("Background", canvas);
    background->Rect().Stretch();
    background->AddComponent<engine::SolidRect>(engine::Color{0.97f, 0.97f, 0.98f, 1})->raycastTarget = false;
    Rebuild();
  }

  // A fresh view. The backdrop is off unless asked for: its turning halo is slow to draw in software
  // and no timing depends on it.
  void Rebuild() {
    // Tests that loop over cases call this again. The old view goes at once, so two views do not
    // share the canvas and the frame counts of one case are not mixed with the last.
    if (result) engine::DestroyImmediate(result->Node());
    result = ResultUI::Create(canvas);
    result->Comets()->Node()->SetActive(withBackdrop);
    // One frame passes before a test starts counting, so the frame in which the view was created
    // is not part of the measured times.
    app.Step();
  }

  // Undoes SetUp in an order that matters: the locators let go first, then the data system is
  // destroyed, and its folder is deleted last, when nothing is left to use it.
  void TearDown() override {
    engine::Time::SetTimeScale(1);
    base::Locator<VisualHelper>::Reset();
    base::Locator<GameLevelConfigs>::Reset();
    base::Locator<DataSystem>::Reset();
    data.reset();
    std::error_code ec;
    // The overload with an error code does not throw on a file system error, so a folder that
    // cannot be deleted does not fail the test.
    std::filesystem::remove_all(dataDir, ec);
  }

  // Records a win as the game would. Tests call it before StartShow, since the view works out the
  // state of the chain from these records.
  void Complete(const std::string& id) { data->Get<UserInventoryData>().AddCompletedLevel(id); }

  // Counts from 1 to match the ids: EvoLevel(2) is the entry at index 1, "evo-owl-2". Passing 0
  // would index before the start of the list.
  LevelConfigPtr EvoLevel(int i) const { return catalogue.levelEvoPacks[0].levelConfigs[0].levelConfigs[i - 1]; }

  // What the game controller does: size the layout for the level, then run the view.
  void StartShow(LevelConfigPtr config) {
    // Level and runtime data are kept in members because Show goes on running over later frames,
    // long after this method has returned, and is handed the objects they point to.
    shown = std::move(config);
    levelData = std::make_unique<LevelRuntimeData>(shown);
    helper.InitBoardSizes(levelData->size);
    routine = result->StartRoutine(result->Show(*levelData, *shown));
    // A failing ASSERT leaves only this helper, not the test that called it. The test would carry
    // on with a routine that is not running.
    ASSERT_TRUE(routine.IsRunning());
  }

  // Steps until the routine ended; returns the frames it took.
  int RunShow(int limit = 600) {
    // The limit of 600 frames, 10 s at 60 frames a second, turns a routine that hangs into a
    // failed check instead of an endless loop. The returned count includes the frame in which the
    // routine ended.
    int frames = 0;
    while (routine.IsRunning() && frames < limit) {
      app.Step();
      ++frames;
    }
    EXPECT_FALSE(routine.IsRunning()) << "Show never ended";
    return frames;
  }

  void ShowToTheEnd(LevelConfigPtr config) {
    StartShow(std::move(config));
    RunShow();
    // The wait is given in unscaled seconds, so it shrinks as the time scale grows: at scale 3 the
    // app steps 0.7 s, in which the tweens advance 2.1 s.
    app.StepSeconds(2.1 / timeScale);  // the last fade (1 s after at most 1 s of delay) is over
  }

  // Gives null when no node of that name lies below the view, which the name check below relies
  // on.
  engine::Node* Find(const char* name) const { return result->Node()->FindDeep(name); }

  // Declared first and therefore destroyed last, so the app is still there while the routine
  // handle, the level data and the services go.
  engine::HeadlessApp app;
  VisualConfigs configs;
  VisualHelper helper;
  std::filesystem::path dataDir;
  std::unique_ptr<DataSystem> data;
  GameLevelConfigs catalogue;
  engine::Node* canvas = nullptr;
  // Not owned here. The pointer goes stale when its node is destroyed, so Rebuild replaces it in
  // the next statement, and tests should not keep copies across a Rebuild.
  ResultUI* result = nullptr;
  LevelConfigPtr shown;
  std::unique_ptr<LevelRuntimeData> levelData;
  engine::RoutineHandle routine;
  bool withBackdrop = false;
  // Screenshots only need the end state: fewer (slow, full-size) frames get there.
  float timeScale = 1;
};

// Other code may find the parts by node name or through the accessors. The checks tie both ways
// together, so renaming a node or moving it to another object shows up here.
TEST_F(ResultUITest, HiddenUntilShownWithTheNodesNamed) {
  EXPECT_FALSE(result->Content()->ActiveInHierarchy());
  for (const char* name : {"txt_name", "txt_fact_title", "txt_fact_desc", "btn_next", "btn_list", "grp_board",
                           "grp_names", "grp_buttons", "grp_evo", "cells", "Frame", "CometGenerator"}) {
    EXPECT_NE(Find(name), nullptr) << name;
  }
  EXPECT_EQ(Find("btn_next"), result->btnNext->Node());
  EXPECT_EQ(Find("btn_list"), result->btnList->Node());
  EXPECT_EQ(Find("cells"), result->CellRoot());
  // The backdrop draws behind everything else of the view.
  EXPECT_EQ(result->Comets()->Node()->Parent(), result->BoardGroup()->Node());
  // Siblings draw in order, so index 0 is painted first and the rest of the group covers it.
  EXPECT_EQ(result->Comets()->Node()->GetSiblingIndex(), 0);
}

// The shown name is the second piece between slashes, or the whole text if there is no slash. So
// "a/b/c" gives "b", and "1800/" gives an empty name, because its second piece is empty.
TEST_F(ResultUITest, NameRule) {
  struct Case {
    const char* name;
    const char* shown;
  };
  for (const Case& c : {Case{"1608/Telescope", "Telescope"}, Case{"Telescope", "Telescope"}, Case{"a/b/c", "b"},
                        Case{"1800/", ""}, Case{"/Kite", "Kite"}, Case{"", ""}}) {
    EXPECT_EQ(ResultUI::DisplayName(c.name), c.shown) << c.name;
  }
  // The title is present but empty here, unlike the absent one in the next test. Both must hide
  // the title's node.
  StartShow(Level("telescope", testing::Square(5), "1608/Telescope", "", "A Dutch spectacle maker."));
  EXPECT_TRUE(result->Content()->ActiveInHierarchy());
  EXPECT_EQ(result->TextName()->GetText(), "Telescope");
  // Empty fact texts are not shown; present ones are.
  EXPECT_FALSE(result->TextFactTitle()->Node()->ActiveSelf());
  EXPECT_TRUE(result->TextFactDesc()->Node()->ActiveSelf());
  EXPECT_EQ(result->TextFactDesc()->GetText(), "A Dutch spectacle maker.");
  RunShow();
}

// Absent optionals must be handled without being read: the name becomes an empty text, while the
// fact nodes are switched off. The id "bare" belongs to no chain, so the chain group stays off as
// well.
TEST_F(ResultUITest, LevelWithoutNameOrFactsShowsAnEmptyNameAndNoFacts) {
  StartShow(Level("bare", testing::Square(5), std::nullopt));
  EXPECT_EQ(result->TextName()->GetText(), "");
  EXPECT_FALSE(result->TextFactTitle()->Node()->ActiveSelf());
  EXPECT_FALSE(result->TextFactDesc()->Node()->ActiveSelf());
  EXPECT_FALSE(result->EvoGroup()->Node()->ActiveSelf());
  RunShow();
}

// Each coloured cell starts popping in 1.5 s / n after the one before it, in reading order.
TEST_F(ResultUITest, PopInTimingSpreadsThePictureOverOneAndAHalfSeconds) {
  struct Case {
    int width, height, coloured;
    double step;
  };
  // The step is 1.5 s divided by the coloured cells, not by all cells: 15 of 25 cells give 0.1 s.
  // With 700 cells the step is about 0.002 s, far less than a frame, so several cells must start
  // in the same frame.
  for (const Case& c : {Case{15, 10, 150, 0.01}, Case{5, 5, 15, 0.1}, Case{30, 30, 700, 1.5 / 700}}) {
    SCOPED_TRACE(std::to_string(c.coloured) + " cells");
    Rebuild();
    StartShow(Level("pop", Partly(c.width, c.height, c.coloured), "Pop"));
    // The picture group fades in first (0.5 s); the cells are made when it ends.
    int frames = 0;
    // The number of children is the signal that the fade is over. About 30 frames are expected;
    // the cap of 100 only stops the loop if no cells are made.
    while (result->CellRoot()->ChildCount() == 0 && frames < 100) {
      app.Step();
      ++frames;
    }
    EXPECT_NEAR(frames * kFrame, 0.5, 2 * kFrame);
    EXPECT_FLOAT_EQ(result->BoardGroup()->alpha, 1);
    // Transparent cells get a node too: the 30 × 30 picture makes 900 cells although 700 of them
    // are coloured.
    ASSERT_EQ(result->CellRoot()->ChildCount(), static_cast<std::size_t>(c.width * c.height));

    // Holds the first frame in which each coloured cell had a size above zero; -1 means not seen
    // yet.
    std::vector<int> firstVisible(c.coloured, -1);
    int frame = 0;
    while (routine.IsRunning() && frame < 300) {
      app.Step();
      ++frame;
      for (int i = 0; i < c.coloured; ++i) {
        // The index counts in reading order and is turned into column and row the same way Partly
        // laid out the colours, so the first entries are exactly the coloured cells.
        CellUI* cell = result->GetCellUI({i % c.width, i / c.width});
        if (firstVisible[i] < 0 && cell->Rect().localScale.x > 0) firstVisible[i] = frame;
      }
    }
    for (int i = 0; i < c.coloured; ++i) {
      // A tween runs from the frame after it was made and shows once its delay has passed.
      const double late = firstVisible[i] * kFrame - i * c.step;
      ASSERT_GE(firstVisible[i], 0) << "cell " << i << " never appeared";
      ASSERT_GT(late, -1e-4) << "cell " << i << " too early";
      ASSERT_LE(late, kFrame + 1e-4) << "cell " << i << " too late";
    }
    // The routine waits for the pop-in (1.5 s) and 0.1 s more.
    EXPECT_NEAR(frame * kFrame, 1.6, 2 * kFrame);
    // The routine does not wait for the last tweens to finish. With 15 cells the last one starts
    // at 14 × 0.1 = 1.4 s, so stopping at 1.6 + 0.2 s gives it 0.4 s to reach full size.
    app.StepSeconds(0.2);
    for (int i = 0; i < c.coloured; ++i)
      EXPECT_FLOAT_EQ(result->GetCellUI({i % c.width, i / c.width})->Rect().localScale.x, 1);
    // Transparent cells never show.
    if (c.coloured < c.width * c.height) {
      // The coloured cells come first in reading order, so the bottom right cell is transparent
      // whenever the picture is not full.
      CellUI* empty = result->GetCellUI({c.width - 1, c.height - 1});
      EXPECT_EQ(empty->GetImage()->color.a, 0);
    }
  }
}

// The 2 × 2 picture is coloured at (0, 0) and (1, 1). Checking (1, 0) as well shows that
// transparent cells exist but are invisible, and (2, 0) lies outside the picture, where the lookup
// must give null.
TEST_F(ResultUITest, CellsTakeThePicturesColoursAndNames) {
  StartShow(Level("colours", {"#.", ".#"}, "Colours", {}, {}, {0.1f, 0.7f, 0.4f, 1}));
  RunShow();
  const engine::Node* cell = result->CellRoot()->Find("Cell_1_1");
  ASSERT_NE(cell, nullptr);
  EXPECT_EQ(cell->GetComponent<CellUI>(), result->GetCellUI({1, 1}));
  const engine::Color c = result->GetCellUI({0, 0})->GetImage()->color;
  EXPECT_FLOAT_EQ(c.g, 0.7f);
  EXPECT_FLOAT_EQ(c.a, 1);
  EXPECT_EQ(result->GetCellUI({1, 0})->GetImage()->color.a, 0);
  EXPECT_EQ(result->GetCellUI({2, 0}), nullptr);
}

// When each group starts to fade in, counted from the end of Show.
TEST_F(ResultUITest, FadeStartTimesDependOnFactTitleAndChain) {
  struct Case {
    const char* what;
    bool factTitle, chain;
    double facts, evo, buttons;  // < 0: never
  };
  // The first group after the name starts at 0.5 s and each further one 0.25 s later; a missing
  // group leaves no gap. With both facts and chain that gives 0.5, 0.75 and 1.0 s, and without
  // them the buttons move up to 0.5 s.
  const Case cases[] = {
      {"plain", false, false, -1, -1, 0.5},
      {"fact title", true, false, 0.5, -1, 0.75},
      {"chain", false, true, -1, 0.5, 0.75},
      {"fact title and chain", true, true, 0.5, 0.75, 1.0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Rebuild();
    LevelConfigPtr level;
    if (c.chain) {
      // A copy, because the level belongs to the catalogue shared by the cases and the next line
      // clears fields in it. It keeps the id "evo-owl-2", so the view still finds its chain.
      auto copy = std::make_shared<LevelConfig>(*EvoLevel(2));
      // The comma puts both resets under the condition. The text has to go with the title, since a
      // text without a title is shown too, at the name's time.
      if (!c.factTitle) copy->factTitle.reset(), copy->factDesc.reset();
      level = copy;
    } else {
      level =
          Level("lone", testing::Square(5), "Lone", c.factTitle ? std::optional<std::string>("Title") : std::nullopt,
                c.factTitle ? std::optional<std::string>("Some words.") : std::nullopt);
    }
    StartShow(level);
    RunShow();
    EXPECT_EQ(result->EvoGroup()->Node()->ActiveSelf(), c.chain);
    EXPECT_EQ(result->EvoUI()->Node()->ActiveInHierarchy(), c.chain);
    // Right after Show the buttons have not begun to fade in, and a tap on them must do nothing
    // yet.
    EXPECT_FALSE(result->ButtonsGroup()->interactable);

    int name = -1, title = -1, desc = -1, evo = -1, buttons = -1;
    // Keeps the first frame in which something was visible; later calls leave the value as it is.
    auto mark = [](int& at, bool visible, int frame) {
      if (at < 0 && visible) at = frame;
    };
    // 90 frames are 1.5 s, half a second more than the latest start in the table, so a value still
    // at -1 afterwards means the group did not start when it should.
    for (int frame = 1; frame <= 90; ++frame) {
      app.Step();
      mark(name, result->NamesGroup()->alpha > 0, frame);
      mark(title, result->TextFactTitle()->Node()->ActiveInHierarchy() && result->TextFactTitle()->color.a > 0, frame);
      mark(desc, result->TextFactDesc()->Node()->ActiveInHierarchy() && result->TextFactDesc()->color.a > 0, frame);
      mark(evo, result->EvoGroup()->Node()->ActiveInHierarchy() && result->EvoGroup()->alpha > 0, frame);
      mark(buttons, result->ButtonsGroup()->alpha > 0, frame);
    }
    auto expectStart = [](const char* what, int frame, double at) {
      if (at < 0) {
        EXPECT_EQ(frame, -1) << what << " should never show";
        return;
      }
      ASSERT_GE(frame, 0) << what << " never showed";
      EXPECT_GT(frame * kFrame, at - 1e-4) << what;
      // The start may fall on the due frame or the one after it: for 0.25 s that is frame 15 or
      // 16. The 1e-4 absorbs rounding in the frame times.
      EXPECT_LE(frame * kFrame, at + kFrame + 1e-4) << what;
    };
    expectStart("name", name, 0.25);
    expectStart("fact title", title, c.facts);
    expectStart("fact text", desc, c.facts);
    expectStart("chain", evo, c.evo);
    expectStart("buttons", buttons, c.buttons);
    EXPECT_TRUE(result->ButtonsGroup()->interactable);
    // Buttons that start at 1.0 s are still fading at 1.5 s, although they already take taps. One
    // more second brings the slowest case past its end.
    app.StepSeconds(1);
    EXPECT_FLOAT_EQ(result->NamesGroup()->alpha, 1);
    EXPECT_FLOAT_EQ(result->ButtonsGroup()->alpha, 1);
    if (c.factTitle) {
      EXPECT_FLOAT_EQ(result->TextFactDesc()->color.a, 1);
    }
  }
}

TEST_F(ResultUITest, FactTextWithoutTitleFadesInWithTheName) {
  StartShow(Level("no-title", testing::Square(5), "No Title", std::nullopt, "Only words."));
  RunShow();
  // A fade of 1 s that starts with the name at 0.25 s is over at 1.25 s. One starting at 0.5 s,
  // the time used when there is a title, would still be running at 1.3 s, so the check tells the
  // two apart.
  app.StepSeconds(1.3);
  EXPECT_FLOAT_EQ(result->TextFactDesc()->color.a, 1);
}

// Completed levels stay completed. Others are locked up to the first completed level and unlocked
// after it, so "..C." gives "LLCU", and a chain with nothing done is locked throughout.
TEST_F(ResultUITest, ChainTypesFollowTheFirstCompletedLevel) {
  auto types = [&](const std::string& done) {
    const auto& chain = catalogue.levelEvoPacks[0].levelConfigs[0];
    // Turns the last character of an id into an index of the pattern: "evo-owl-3" gives '3' - '1'
    // = 2, the third letter. This works for chains of up to nine levels.
    auto map = ResultUI::EvoTypes(chain, [&](const std::string& id) { return done[id.back() - '1'] == 'C'; });
    std::string out;
    for (const auto& level : chain.levelConfigs) {
      // Looking up with at() throws for a missing id, so a level that was left out of the map
      // fails the test instead of passing as a default.
      const LevelEvoType t = map.at(level->id);
      out += t == LevelEvoType::Completed ? 'C' : t == LevelEvoType::Unlocked ? 'U' : 'L';
    }
    return out;
  };
  EXPECT_EQ(types("CC.."), "CCUU");
  EXPECT_EQ(types("..C."), "LLCU");
  EXPECT_EQ(types("C.C."), "CUCU");
  EXPECT_EQ(types("...."), "LLLL");
  EXPECT_EQ(types("CCCC"), "CCCC");

  // Through the view and the player's records: the first two done, the second just won.
  Complete("evo-owl-1");
  Complete("evo-owl-2");
  StartShow(EvoLevel(2));
  const auto& tiles = result->EvoUI()->levelUIs;
  ASSERT_GE(tiles.size(), 4u);
  for (int i = 0; i < 4; ++i) {
    SCOPED_TRACE(i);
    const bool completed = i < 2;
    EXPECT_TRUE(tiles[i]->Node()->ActiveSelf());
    EXPECT_EQ(tiles[i]->imageLevel->Node()->ActiveSelf(), completed);  // Completed shows the picture
    // Levels 3 and 4 follow a completed one, so they are unlocked: full opacity and open to taps,
    // but without the picture.
    EXPECT_FLOAT_EQ(tiles[i]->canvasGroup->alpha, 1);                  // nothing Locked
    EXPECT_TRUE(tiles[i]->button->Interactable());
  }
  EXPECT_FALSE(tiles[4]->Node()->ActiveSelf());
  // The tiles are ready as soon as Show starts, while the group around them stays transparent
  // until its fade begins after the routine.
  EXPECT_FLOAT_EQ(result->EvoGroup()->alpha, 0);
  RunShow();
}

TEST_F(ResultUITest, TallPictureIsCentredAcrossTheFrameAndAWideOneSitsAtItsTop) {
  struct Case {
    int width, height;
  };
  for (const Case& c : {Case{10, 15}, Case{15, 10}, Case{12, 12}}) {
    SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height));
    // The same view is reused for the three shapes without a Rebuild, so the cells and the layout
    // of the previous picture must be replaced as well.
    ShowToTheEnd(Level("shape", std::vector<std::string>(c.height, std::string(c.width, '#')), "Shape"));
    // World rectangles are in screen pixels, while the expected sizes are in layout units.
    auto units = [](engine::Rect r) {
      return engine::Rect(r.x * kUnitsPerPixel, r.y * kUnitsPerPixel, r.width * kUnitsPerPixel,
                          r.height * kUnitsPerPixel);
    };
    const engine::Rect frame = units(result->Frame()->Rect().WorldRect());
    EXPECT_NEAR(frame.width, 800, 0.01f);
    // The limits start inverted, so the first cell replaces all four. Afterwards they hold the box
    // around the whole grid, transparent cells included.
    float left = 1e9f, right = -1e9f, top = -1e9f, bottom = 1e9f;
    for (int y = 0; y < c.height; ++y)
      for (int x = 0; x < c.width; ++x) {
        const engine::Rect r = units(result->GetCellUI({x, y})->Rect().WorldRect());
        left = std::min(left, r.xMin());
        right = std::max(right, r.xMax());
        top = std::max(top, r.yMax());
        bottom = std::min(bottom, r.yMin());
      }
    const float inner = 800 - 2 * configs.resultBoardCellOffset;
    // Cells are square and sized by the longer side. A 10 × 15 picture has cells of inner / 15 and
    // is 10 / 15 of the inner width across, so a third is left over, half of it on each side.
    const float s = inner / std::max(c.width, c.height);
    EXPECT_NEAR(right - left, s * c.width, 0.05f);
    EXPECT_NEAR(top - bottom, s * c.height, 0.05f);
    EXPECT_NEAR(top, frame.yMax() - configs.resultBoardCellOffset, 0.05f) << "every picture starts at the top margin";
    // The square picture fills the width, so centred and left-aligned come to the same for it, and
    // either branch would fit.
    if (c.height >= c.width) {
      EXPECT_NEAR((left + right) / 2, frame.x + frame.width / 2, 0.05f) << "centred across";
    } else {
      EXPECT_NEAR(left, frame.x + configs.resultBoardCellOffset, 0.05f) << "starts at the left margin";
    }
    // The frame sits centred across the screen, in its upper half.
    EXPECT_NEAR(frame.x + frame.width / 2, 540, 0.05f);
    // y grows upwards, so the frame's lower edge above 960 means that the whole frame is in the
    // upper half.
    EXPECT_GT(frame.yMin(), 1920 / 2.0f);
  }
}

TEST_F(ResultUITest, ButtonsWorkOnceShownAndNothingOverlaps) {
  Complete("evo-owl-1");
  // The taps need the view past its fades, because the buttons are not interactable when Show
  // ends.
  ShowToTheEnd(EvoLevel(1));
  int next = 0, list = 0;
  result->btnNext->onClick.AddListener([&] { ++next; });
  result->btnList->onClick.AddListener([&] { ++list; });
  app.Tap(engine::HeadlessApp::ScreenCenterOf(result->btnNext->Node()));
  app.Tap(engine::HeadlessApp::ScreenCenterOf(result->btnList->Node()));
  EXPECT_EQ(next, 1);
  EXPECT_EQ(list, 1);
  // The column stacks downwards without overlaps: frame, ribbon, title, text, chain, buttons.
  auto rect = [](const engine::Node* n) { return n->Rect().WorldRect(); };
  // With y growing upwards, one block is below another when its yMax does not exceed the other's
  // yMin, which is how the checks that follow compare neighbours.
  const engine::Rect frame = rect(result->Frame()), ribbon = rect(result->TextName()->Node()->Parent());
  const engine::Rect title = rect(result->TextFactTitle()->Node()), desc = rect(result->TextFactDesc()->Node());
  const engine::Rect tile = rect(result->EvoUI()->levelUIs[0]->Node()), button = rect(result->btnNext->Node());
  EXPECT_LT(ribbon.yMax(), frame.yMin() + 60);  // may overlap the frame's edge, never the picture
  EXPECT_LE(title.yMax(), ribbon.yMin());
  EXPECT_LE(desc.yMax(), title.yMin());
  EXPECT_LE(tile.yMax(), desc.yMin());
  EXPECT_LT(button.yMax(), tile.yMin());
  EXPECT_GT(button.yMin(), 0);
}

// The finished view as rendered, at the phone's half resolution: written out to look at and probed.
class ResultUIRenderTest : public ResultUITest {
 protected:
  // Half of 1080 × 1920, so one pixel is two layout units. The flags are set in the constructor
  // because SetUp already reads them.
  ResultUIRenderTest() : ResultUITest(540, 960) {
    withBackdrop = true;
    timeScale = 3;
  }
};

TEST_F(ResultUIRenderTest, FinishedViewShowsPictureRibbonAndButtons) {
  const platform::Rgba green{0.15f, 0.65f, 0.35f, 1};
  ShowToTheEnd(Level("fact", {"..##..", ".####.", "######", "######", ".####.", "..##.."}, "1608/Telescope",
                     "Eyes on the Sky",
                     "A Dutch spectacle maker asked for a patent on a telescope in 1608. A year later Galileo built "
                     "his own and turned it towards the Moon.",
                     green));
  const auto path = std::filesystem::path(TESSEL_BINARY_DIR) / "result_view_540x960.png";
  EXPECT_TRUE(app.SaveFrame(path.string()));
  // Reads the pixel at a node's centre, moved by an offset in screen pixels rather than layout
  // units. The offset helps to step aside from text drawn at the centre.
  auto at = [&](const engine::Node* node, engine::Vec2 offset = {0, 0}) {
    const engine::Vec2 p = engine::HeadlessApp::ScreenCenterOf(node) + offset;
    return app.ReadPixel(static_cast<int>(p.x), static_cast<int>(p.y));
  };
  const engine::Pixel cell = at(result->GetCellUI({2, 2})->Node());
  // The level's green as bytes: 0.15 × 255 ≈ 38, 0.65 × 255 ≈ 166, 0.35 × 255 ≈ 89. The margin of
  // 4 leaves room for rounding and blending.
  EXPECT_NEAR(cell.r, 38, 4);
  EXPECT_NEAR(cell.g, 166, 4);
  EXPECT_NEAR(cell.b, 89, 4);
  const engine::Pixel paper = at(result->GetCellUI({0, 0})->Node());
  EXPECT_GT(paper.r, 240) << "a transparent cell shows the white paper";
  EXPECT_GT(paper.g, 240);
  // The ribbon and the next button are blue; the list button grey; the name is written on the ribbon.
  const engine::Pixel ribbon =
      at(result->TextName()->Node()->Parent(), {-125, 5});  // the band, left of the name (pixels)
  EXPECT_GT(ribbon.b, ribbon.r + 60);
  const engine::Pixel next = at(result->btnNext->Node(), {-90, 0});
  EXPECT_GT(next.b, next.r + 60);
  const engine::Pixel list = at(result->btnList->Node(), {0, 30});
  // Grey means that red and blue are close together; the limit below 200 keeps white paper or
  // background from passing as the button.
  EXPECT_NEAR(list.r, list.b, 30);
  EXPECT_LT(list.r, 200);
  EXPECT_EQ(result->TextName()->Layout().lineCount, 1);
  EXPECT_GE(result->TextFactDesc()->Layout().lineCount, 2) << "the fact wraps";
  EXPECT_FALSE(result->TextFactDesc()->Layout().truncated);
}

TEST_F(ResultUIRenderTest, EvolutionLevelRendered) {
  Complete("evo-owl-1");
  Complete("evo-owl-2");
  ShowToTheEnd(EvoLevel(2));
  EXPECT_TRUE(app.SaveFrame((std::filesystem::path(TESSEL_BINARY_DIR) / "result_view_evo_540x960.png").string()));
  // A completed tile of the chain shows its picture in the level's colour.
  const engine::Vec2 p = engine::HeadlessApp::ScreenCenterOf(result->EvoUI()->levelUIs[0]->imageLevel->Node());
  const engine::Pixel tile = app.ReadPixel(static_cast<int>(p.x), static_cast<int>(p.y));
  // Level's default colour as bytes: 0.9 × 255 ≈ 230 and 0.2 × 255 = 51.
  EXPECT_NEAR(tile.r, 230, 6);
  EXPECT_NEAR(tile.g, 51, 6);
  // A comet crossing behind the view, tilted along its fall.
  // (Held still beside the frame: where it would be depends on the random source.)
  engine::Node* comet = result->Comets()->LaunchComet();
  // LaunchComet sets the comet moving. Without stopping its tweens, the next step would overwrite
  // the position set below.
  engine::Tweens::KillNode(comet);
  comet->Rect().anchoredPosition = {880, 420};
  app.Step();
  EXPECT_TRUE(app.SaveFrame((std::filesystem::path(TESSEL_BINARY_DIR) / "result_view_comet_540x960.png").string()));
  // The head (right end of the sprite, turned down-left) is drawn in the comet's blue.
  const float r = comet->Rect().localScale.x;
  // The position is halved to get pixels. From the sprite's centre the head lies half of 96 units
  // away, down-left on the diagonal: at scale 1 that is 96 × 0.7071 / 2 ≈ 34 pixels on each axis,
  // so about (406, 176).
  const engine::Vec2 head = engine::Vec2{880, 420} / 2 + engine::Vec2{-1, -1} * (r * 96 * 0.7071f / 2);
  const engine::Pixel p2 = app.ReadPixel(static_cast<int>(head.x), static_cast<int>(head.y));
  EXPECT_GT(p2.b, p2.r + 40) << "comet head";
}

class ResultUIFullSizeRenderTest : public ResultUITest {
 protected:
  // At full size one pixel is one layout unit and drawing is slowest, hence the highest time
  // scale: the wait after Show shrinks to 2.1 / 6 = 0.35 s.
  ResultUIFullSizeRenderTest() : ResultUITest(1080, 1920) {
    withBackdrop = true;
    timeScale = 6;
  }
};

TEST_F(ResultUIFullSizeRenderTest, WrittenAtFullSizeForBothKindsOfLevel) {
  ShowToTheEnd(
      Level("fact", {"..##..", ".####.", "######", "######", ".####.", "..##.."}, "1656/Pendulum Clock", "Keeping Time",
            "Christiaan Huygens built the first pendulum clock in 1656. It kept time far better than any "
            "clock before it, and it was the most accurate clock in the world for nearly three hundred years."));
  EXPECT_TRUE(app.SaveFrame((std::filesystem::path(TESSEL_BINARY_DIR) / "result_view_1080x1920.png").string()));
  Complete("evo-owl-1");
  ShowToTheEnd(EvoLevel(1));
  EXPECT_TRUE(app.SaveFrame((std::filesystem::path(TESSEL_BINARY_DIR) / "result_view_evo_1080x1920.png").string()));
  // Shown again: the first level's cells are gone, the new level's are there.
  EXPECT_EQ(result->CellRoot()->ChildCount(), 25u);
}

}  // namespace
}  // namespace game
