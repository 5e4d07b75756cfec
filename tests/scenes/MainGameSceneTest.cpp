// The game screen as a player meets it: the "MainGame" scene booted by FakeBootstrap on the real
// catalogue, driven by touches, the d-pad and the controller's own entry points.
#include "scenes/MainGameScene.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <memory>
#include <set>

#include "base/Locator.h"
#include "base/Log.h"
#include "board/BoardUI.h"
#include "board/GameController.h"
#include "board/GameUI.h"
#include "data/SettingsTable.h"
#include "board/VisualHelper.h"
#include "core/MemCache.h"
#include "game/Signals.h"
#include "data/DataSystem.h"
#include "records/UserInventoryData.h"
#include "data/UserSettingData.h"
#include "engine/Application.h"
#include "engine/Node.h"
#include "engine/Scene.h"
#include "engine/Script.h"
#include "engine/ui/Button.h"
#include "engine/ui/Text.h"
#include "platform/Files.h"
#include "platform/Share.h"
#include "popups/PopupSystem.h"
#include "puzzle/GameLevelConfigs.h"
#include "puzzle/UserGameData.h"
#include "scenes/FakeBootstrap.h"

namespace game {
namespace {

namespace fs = std::filesystem;

class MainGameTest : public ::testing::Test {
 protected:
  void SetUp() override {
    base::Log::SetStderr(false);
    // The process id keeps test programs running side by side out of each other's folder. Tests
    // within one process share the path, which is why the folder is also emptied before use.
    root = fs::temp_directory_path() / ("tessel_maingame_" + std::to_string(::getpid()));
    fs::remove_all(root);
    // Set before Open can boot anything, so that what the game writes lands under root; the
    // sharing test relies on this when it looks for its picture there.
    platform::Files::SetDataRoot(root);
    FakeBootstrap::Reset();
    app = std::make_unique<engine::HeadlessApp>(1080, 1920);
    app->Start();
    RegisterMainGameScene();
  }
  // The app goes first, while the data folder still exists, and the folder last. The cached level
  // id outlives a test because the cache is static, so it is taken out here to keep it from
  // choosing the next test's level.
  void TearDown() override {
    app.reset();
    FakeBootstrap::Reset();
    core::MemCache::Get<std::string>(core::MemCache::kSelectLevelId, true);
    fs::remove_all(root);
  }

  // A returning player: tutorials seen, today's reward taken, so nothing covers the board.
  void Open(const std::string& id) {
    // Booting is skipped on a second Open in the same test, so the records survive the reload. The
    // resume and paper-mode tests depend on this: they change a record, open again and expect the
    // new screen to use it.
    if (!FakeBootstrap::HasRun) FakeBootstrap::Boot();
    if (quiet) {
      Data().Get<UserSettingData>().playTutorial = true;
      auto& inventory = Data().Get<UserInventoryData>();
      // The check makes repeated Opens harmless: once today's reward has been taken, the next call
      // does not claim it again.
      if (inventory.CanReceiveDailyReward()) inventory.ReceiveDailyReward();
    }
    // An empty id stands for "no level selected". Passing true to Get removes the entry, which
    // matters because the controller writes the level it opened back to the cache; without the
    // removal a second Open would find that id as a selection.
    if (id.empty()) {
      core::MemCache::Get<std::string>(core::MemCache::kSelectLevelId, true);
    } else {
      core::MemCache::Set(core::MemCache::kSelectLevelId, id);
    }
    ASSERT_TRUE(engine::SceneManager::LoadImmediate(kMainGameSceneName));
    // The screen uncovers itself first; touches reach it once the fade is done.
    app->StepSeconds(0.3);
    ASSERT_NE(Controller(), nullptr);
  }
  // Gives null when the canvas is not in the scene, so tests can assert on it after a load. Ui and
  // Board dereference their nodes directly and need a loaded game scene.
  GameController* Controller() const {
    engine::Node* n = engine::SceneManager::FindNode("MainGameCanvas");
    return n ? n->GetComponent<GameController>() : nullptr;
  }
  GameUI* Ui() const { return engine::SceneManager::FindNode("GameUI")->GetComponent<GameUI>(); }
  BoardUI* Board() const { return engine::SceneManager::FindNode("Board")->GetComponent<BoardUI>(); }
  DataSystem& Data() const { return *base::Locator<DataSystem>::Instance(); }
  UserGameData& Game() const { return Data().Get<UserGameData>(); }

  // A cell's centre in layout units (one pixel per unit on this screen).
  engine::Vec2 Cell(int x, int y) const {
    return engine::HeadlessApp::ScreenCenterOf(Board()->GetCellUI({x, y})->Node());
  }
  engine::Vec2 CellSize() const { return {base::Locator<VisualHelper>::Instance()->CellSize, 0}; }

  // A drag through the controller's touch entry points: began, each move, ended.
  void Drag(std::vector<engine::Vec2> path) {
    // The start point goes along with every event, not just the first. The calls reach the
    // controller directly, so the touch dispatcher is bypassed and no frame passes between them.
    // The path needs at least one point, and a path of one point is a press and release on the
    // spot.
    const engine::Vec2 start = path.front();
    Controller()->OnTouchBegan({start, {}, start});
    for (std::size_t i = 1; i < path.size(); ++i) Controller()->OnDragMoved({path[i], {}, start});
    Controller()->OnDragEnded({path.back(), {}, start});
  }
  std::set<std::pair<int, int>> Marked() const {
    std::set<std::pair<int, int>> cells;
    // The grid is indexed row first, [y][x], while the pairs returned are (x, y), the same order
    // that Rect uses.
    const auto& grid = Game().cellStates;
    for (int y = 0; y < static_cast<int>(grid.size()); ++y)
      for (int x = 0; x < static_cast<int>(grid[y].size()); ++x)
        if (grid[y][x] == CellState::UserMarked) cells.insert({x, y});
    return cells;
  }
  // The corners may come in either order and both belong to the result: (2,2) and (4,2) give the
  // three cells (2,2), (3,2) and (4,2).
  static std::set<std::pair<int, int>> Rect(Vector2Int a, Vector2Int b) {
    std::set<std::pair<int, int>> cells;
    for (int x = std::min(a.x, b.x); x <= std::max(a.x, b.x); ++x)
      for (int y = std::min(a.y, b.y); y <= std::max(a.y, b.y); ++y) cells.insert({x, y});
    return cells;
  }
  // Plays the solution row by row from the horizontal hints, with real touches through the app. A
  // run with startIndex 1 and length 3 is dragged from column 1 to column 3, hence the minus one.
  // No action type is chosen here, so the drags use the one the screen opens with.
  void SolveByDrags() {
    const LevelRuntimeData& level = Controller()->LevelRuntimeData();
    for (int y = 0; y < level.size.y; ++y) {
      for (const auto& run : level.horizontalHintData[y]) {
        app->Drag(Cell(run.startIndex, y), Cell(run.startIndex + run.length - 1, y), 8);
        app->Step(2);
      }
    }
  }

  fs::path root;
  std::unique_ptr<engine::HeadlessApp> app;
  bool quiet = true;
};

// Each case is one or more drags on a fresh screen of the 10 x 10 clover, marking so no heart is
// lost; the marked cells are the range the drag selected.
TEST_F(MainGameTest, DragsFollowTheAxisAndMarginRules) {
  struct Case {
    const char* what;
    std::vector<std::vector<Vector2Int>> drags;  // cells visited; the last drag's range is checked
    Vector2Int start, end;
    bool marks = true;
  };
  // Neither value is a cell of the 10 x 10 board, so they can serve as markers. The loop below
  // replaces them with a point 0.8 of a cell from the centre of an edge cell; the edge is 0.5
  // away, so the point lies 0.3 of a cell outside the board.
  const Vector2Int kOffRight{10, -1}, kBelow{-1, 10};
  // How the ranges come about: after (2,2) to (3,2) the drag is horizontal, so the later point
  // (4,5) counts as (4,2). The diagonal step to (3,3) turns vertical and keeps column 2, giving
  // (2,3). A jump to (5,5) settles no axis and keeps both coordinates. In the fourth case the
  // first drag leaves the horizontal axis behind, so (1,4) to (4,8) ends at (4,4).
  const Case cases[] = {
      {"a first horizontal step keeps the row", {{{2, 2}, {3, 2}, {4, 5}}}, {2, 2}, {4, 2}},
      {"a one-by-one diagonal turns vertical", {{{2, 2}, {3, 3}}}, {2, 2}, {2, 3}},
      {"a long diagonal before any axis selects a rectangle", {{{2, 2}, {5, 5}}}, {2, 2}, {5, 5}},
      {"the axis of the previous drag carries over", {{{1, 1}, {2, 1}}, {{1, 4}, {4, 8}}}, {1, 4}, {4, 4}},
      {"past the right edge selects to the last column", {{{7, 3}, kOffRight}}, {7, 3}, {9, 3}},
      {"one row below the bottom selects to the last row", {{{3, 7}, kBelow}}, {3, 7}, {3, 9}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The scene is loaded again per case so that an axis remembered from one case can not decide
    // the next. Only the drags listed within one case share a controller.
    Open("four-leaf");
    Ui()->SetActionType(ActionType::Mark);
    for (const auto& cells : c.drags) {
      std::vector<engine::Vec2> path;
      for (Vector2Int cell : cells) {
        if (cell == kOffRight) {
          path.push_back(Cell(9, cells.front().y) + engine::Vec2{CellSize().x * 0.8f, 0});
        } else if (cell == kBelow) {
          // Layout y grows upwards while row numbers grow downwards, so a point below the last row
          // is reached by subtracting.
          path.push_back(Cell(cells.front().x, 9) - engine::Vec2{0, CellSize().x * 0.8f});
        } else {
          path.push_back(Cell(cell.x, cell.y));
        }
      }
      // Wiping the grid before each drag leaves just the last drag's marks for the comparison.
      // Cells are reset in place, so the grid keeps its dimensions.
      for (auto& row : Game().cellStates) std::fill(row.begin(), row.end(), CellState::Unfilled);
      Drag(path);
    }
    EXPECT_EQ(Marked(), Rect(c.start, c.end));
  }
}

TEST_F(MainGameTest, ADragReleasedOffTheBoardDoesNothing) {
  Open("four-leaf");
  const int hearts = Game().heart;
  // The drag first selects cells (2,2) to (5,2) and is then released at a point outside the board,
  // so there was a valid range that had to be discarded. A fill would have shown in the grid or in
  // the hearts.
  Drag({Cell(2, 2), Cell(5, 2), {540, 200}});
  EXPECT_TRUE(Marked().empty());
  for (const auto& row : Game().cellStates)
    for (CellState s : row) EXPECT_EQ(s, CellState::Unfilled);
  EXPECT_EQ(Game().heart, hearts);
  EXPECT_FALSE(Controller()->IsDragging());
}

TEST_F(MainGameTest, DpadWrapsAroundAndHoldRepeatsOnTheClock) {
  Open("four-leaf");
  GameController& c = *Controller();
  EXPECT_EQ(c.SelectingCellIndex(), (Vector2Int{5, 9}));  // middle of the bottom row
  // Five steps left lead from column 5 to column 0, and the sixth wraps to column 9. The step {0,
  // 1} after that goes down from row 9 and wraps to row 0.
  for (int i = 0; i < 6; ++i) c.OnCellSelected({-1, 0});
  EXPECT_EQ(c.SelectingCellIndex(), (Vector2Int{9, 9}));
  c.OnCellSelected({0, 1});
  EXPECT_EQ(c.SelectingCellIndex(), (Vector2Int{9, 0}));
  EXPECT_EQ(c.InteractionMode(), InteractionMode::Dpad);

  // Real presses on the left key: a short tap moves once at the release; a hold of just over a
  // second moves at 0.5, 0.6 … 1.0 s and not again at the release.
  engine::Node* left = engine::ScriptRunner::FindNode("maingame_btn_dpad_left");
  ASSERT_NE(left, nullptr);
  const engine::Vec2 at = engine::HeadlessApp::ScreenCenterOf(left);
  int moves = 0;
  // Counts moves at the UI's own event, so what is measured is how often the key fires and not
  // where the selection ends up. The address of the counter serves as the delegate's key.
  Ui()->OnCellSelected.Add(base::Delegate<void(Vector2Int)>(&moves, [&](Vector2Int) { ++moves; }));
  app->TouchDown(0, at);
  app->StepSeconds(0.3);
  EXPECT_EQ(moves, 0);
  app->TouchUp(0, at);
  app->Step(2);
  EXPECT_EQ(moves, 1);
  moves = 0;
  app->TouchDown(0, at);
  app->Step();
  // 1.02 s lies just past the repeat at 1.0 s and well before one at 1.1 s, which leaves room for
  // frame rounding while the expected count stays at six.
  app->StepSeconds(1.02);
  app->TouchUp(0, at);
  app->Step(2);
  EXPECT_EQ(moves, 6);
  // A repeat timer still running after the release would add about five moves in this half second.
  app->StepSeconds(0.5);
  EXPECT_EQ(moves, 6);
}

TEST_F(MainGameTest, HoldingFillWhileTheDpadMovesFillsEachCellPassed) {
  Open("four-leaf");
  GameUI& ui = *Ui();
  GameController& c = *Controller();
  // Row 3 is ".gggssggg.": from (1,3) rightwards every cell is coloured up to (8,3).
  c.OnCellSelected({0, 0});
  while (c.SelectingCellIndex() != Vector2Int{1, 3})
    c.OnCellSelected(c.SelectingCellIndex().y != 3 ? Vector2Int{0, 1} : Vector2Int{1, 0});
  ui.OnFillPressed();  // fills (1,3) at once
  ui.DpadAction(GameUI::Right);
  ui.DpadAction(GameUI::Right);
  ui.OnFillReleased();
  ui.DpadAction(GameUI::Right);
  EXPECT_EQ(Game().cellStates[3][1], CellState::Filled);
  EXPECT_EQ(Game().cellStates[3][2], CellState::Filled);
  EXPECT_EQ(Game().cellStates[3][3], CellState::Filled);
  EXPECT_EQ(Game().cellStates[3][4], CellState::Unfilled);
}

TEST_F(MainGameTest, OnlyBoardsWiderThanTenColumnsZoom) {
  Open("four-leaf");
  EXPECT_FALSE(Controller()->GetTouchDispatcher()->EnableMultiTouch);
  // On a ten-column board the zoom handlers are not even attached, so a second finger has nothing
  // to call.
  EXPECT_EQ(Controller()->GetTouchDispatcher()->OnMultiTouchBegan.Count(), 0u);
  Open("fox");
  EXPECT_TRUE(Controller()->GetTouchDispatcher()->EnableMultiTouch);
  EXPECT_EQ(Controller()->GetTouchDispatcher()->OnMultiTouchBegan.Count(), 2u);
  // A second finger during a drag drops the selection without filling anything.
  Controller()->OnTouchBegan({Cell(2, 2), {}, Cell(2, 2)});
  Controller()->OnZoomBegan({});
  // The release is on a valid cell, so an untouched grid can only come from the selection having
  // been dropped when the zoom began. The end event still arrives after a zoom and must find
  // nothing to apply.
  Controller()->OnDragEnded({Cell(6, 2), {}, Cell(2, 2)});
  for (const auto& row : Game().cellStates)
    for (CellState s : row) EXPECT_EQ(s, CellState::Unfilled);
}

TEST_F(MainGameTest, ControlVariantFollowsTheScreenAndTheRows) {
  Open("four-leaf");  // 10 rows
  EXPECT_EQ(&Ui()->ActiveControlUI(), &Ui()->ControlUI916Taller());
  Open("giraffe");  // 25 rows on a 9:16 screen
  EXPECT_EQ(&Ui()->ActiveControlUI(), &Ui()->ControlUI916());
  // Choosing one variant has to switch the other one off, or both sets of controls would show at
  // once.
  EXPECT_FALSE(Ui()->ControlUI916Taller().root->ActiveSelf());
  // The same level on a 9:19.5 screen has room for the taller variant.
  app.reset();
  FakeBootstrap::Reset();
  // The screen size is fixed when the app is made, so a new app is needed. 2340 / 1080 is 2.17,
  // the same as 19.5 / 9. The bootstrap is reset first so that Open boots again, and the scene is
  // registered again after Start, in the same order as in SetUp.
  app = std::make_unique<engine::HeadlessApp>(1080, 2340);
  app->Start();
  RegisterMainGameScene();
  Open("giraffe");
  EXPECT_EQ(&Ui()->ActiveControlUI(), &Ui()->ControlUI916Taller());
}

// Screens that are not phones use their room: on a portrait tablet the board takes at least 70 % of
// the width, in a landscape window the controls stand beside the board and the board takes at least
// 70 % of the height. Every control stays on screen and off the board, and a drag still fills the
// cells under the finger.
TEST_F(MainGameTest, TabletAndLandscapeScreensGiveTheBoardItsShare) {
  struct Case {
    int width, height;
    bool landscape;
  } cases[] = {{1536, 2048, false}, {1920, 1080, true}};
  for (const Case& c : cases) {
    for (const char* id : {"panda", "castle"}) {
      SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height) + " " + id);
      app.reset();
      FakeBootstrap::Reset();
      app = std::make_unique<engine::HeadlessApp>(c.width, c.height);
      app->Start();
      RegisterMainGameScene();
      Open(id);
      app->Step(2);
      const engine::Rect board = Board()->Viewport()->Rect().WorldRect();
      const engine::Rect screen{0, 0, static_cast<float>(c.width), static_cast<float>(c.height)};
      if (c.landscape) {
        EXPECT_GE(board.height / screen.height, 0.70f);
      } else {
        EXPECT_GE(board.width / screen.width, 0.70f);
      }
      for (const char* name : {"btn_hint", "btn_undo", "btn_next", "btn_list", "maingame_btn_fill", "maingame_btn_mark",
                               "btn_back", "btn_fit"}) {
        engine::Node* node = engine::SceneManager::FindNode(name);
        ASSERT_NE(node, nullptr) << name;
        const engine::Rect r = node->Rect().WorldRect();
        EXPECT_TRUE(screen.Contains(r.min()) && screen.Contains(r.max())) << name << " off screen";
        const bool apart = r.xMax() <= board.xMin() || r.xMin() >= board.xMax() || r.yMax() <= board.yMin() ||
                           r.yMin() >= board.yMax();
        EXPECT_TRUE(apart) << name << " covers the board";
        if (c.landscape && std::string(name) != "btn_back" && std::string(name) != "btn_fit") {
          EXPECT_GE(r.xMin(), board.xMax()) << name << " beside the board";
        }
      }
      // The d-pad and the action buttons stand centred in the controls' panel, however wide it is.
      const GameControlUI& controls = Ui()->ActiveControlUI();
      engine::Node* panel = engine::SceneManager::FindNode("GameControls");
      ASSERT_NE(panel, nullptr);
      const engine::Rect p = panel->Rect().WorldRect();
      const float left = controls.dPad->Rect().WorldRect().xMin();
      const float right = controls.imgButtonMark->Node()->Rect().WorldRect().xMax();
      EXPECT_NEAR((left + right) * 0.5f, (p.xMin() + p.xMax()) * 0.5f, p.width * 0.03f);
      if (std::string(id) == "panda") {
        // Row 0 of the panda is filled in columns 1 and 2.
        app->Drag(Cell(1, 0), Cell(2, 0), 8);
        app->Step(2);
        EXPECT_EQ(Game().cellStates[0][1], CellState::Filled);
        EXPECT_EQ(Game().cellStates[0][2], CellState::Filled);
        EXPECT_EQ(Game().cellStates[0][3], CellState::Unfilled);
      }
    }
  }
}

TEST_F(MainGameTest, SolvingByDragsRecordsTheWinAndRunsTheResultSequence) {
  Open("heart");
  SolveByDrags();
  EXPECT_TRUE(Controller()->IsWon());
  EXPECT_TRUE(Data().Get<UserInventoryData>().IsLevelCompleted("heart"));
  EXPECT_FALSE(Game().HasSavedGame());
  EXPECT_FALSE(Controller()->GetTouchDispatcher()->Enable);
  // The win is on record and touches are off while the result is still to come, so a player who
  // leaves during the sequence does not lose the win. Time alone brings the result up; no further
  // input is given.
  EXPECT_FALSE(Controller()->ResultShown());
  app->StepSeconds(1.7);
  EXPECT_TRUE(Controller()->ResultShown());
}

TEST_F(MainGameTest, ReplayAfterALossStartsAFreshGame) {
  Open("heart");
  const int hearts = Controller()->GetNewGameHeart();
  // Row 0 of the heart is ".#.#.": its first cell is wrong every time.
  for (int i = 0; i < hearts; ++i) {
    // Puts the cell back so that the same wrong fill can be repeated; each round then costs one
    // heart until none is left.
    Game().cellStates[0][0] = CellState::Unfilled;
    // The two arguments are the ends of a range; the same cell twice is a range of one.
    Controller()->HandleFill({0, 0}, {0, 0});
  }
  EXPECT_TRUE(Controller()->IsLost());
  EXPECT_EQ(Game().heart, 0);
  Controller()->OnReplay();
  // The replay loads the scene anew over the next frames, so the controller is looked up again
  // afterwards instead of being kept from before.
  app->Step(3);
  ASSERT_NE(Controller(), nullptr);
  EXPECT_EQ(Controller()->LevelId(), "heart");
  EXPECT_EQ(Game().heart, hearts);
  for (const auto& row : Game().cellStates)
    for (CellState s : row) EXPECT_EQ(s, CellState::Unfilled);
  EXPECT_EQ(Ui()->HeartText()->GetText(), "X" + std::to_string(hearts));
}

TEST_F(MainGameTest, WithoutASelectedLevelTheSavedGameResumes) {
  Open("cat-face");
  Controller()->HandleFill({4, 4}, {4, 4});
  // A copy, not a reference: the live grid is rebuilt by the next Open, and comparing it with
  // itself would prove nothing.
  const auto grid = Game().cellStates;
  Open("");
  EXPECT_EQ(Controller()->LevelId(), "cat-face");
  EXPECT_EQ(Game().cellStates, grid);
  // The resumed level's id has been written back to the cache, just as if the player had picked
  // it.
  EXPECT_EQ(core::MemCache::Get<std::string>(core::MemCache::kSelectLevelId), std::optional<std::string>("cat-face"));
  // Nothing saved at all: the clover.
  Game().Clear();
  // Saving after Clear empties the stored copy as well, so the next Open finds no game to resume
  // in either place.
  Game().Save();
  Open("");
  EXPECT_EQ(Controller()->LevelId(), "four-leaf");
}

TEST_F(MainGameTest, NextLevelTakesTheNextUncompletedLevelOfTheOpenPack) {
  Open("ladybug");
  auto* levels = base::Locator<GameLevelConfigs>::Instance();
  const auto& animals = *levels->GetLevelConfigs("animals");
  ASSERT_GE(animals.size(), 4u);
  auto& settings = Data().Get<UserSettingData>();
  settings.selectedPackId = "animals";
  Data().Get<UserInventoryData>().AddCompletedLevel(animals[1]->id);
  int nextSignals = 0;
  base::Connection nextLevel = core::SignalHub::Bind<ResultNextLevelPressedSignal>(
      &nextSignals, [&](const ResultNextLevelPressedSignal&) { ++nextSignals; });
  Ui()->OnNextLevelPressed();
  EXPECT_EQ(core::MemCache::Get<std::string>(core::MemCache::kSelectLevelId),
            std::optional<std::string>(animals[2]->id));
  EXPECT_EQ(nextSignals, 1);
  app->StepSeconds(0.6);
  ASSERT_NE(Controller(), nullptr);
  EXPECT_EQ(Controller()->LevelId(), animals[2]->id);

  // From the last level of the pack the list opens instead.
  core::MemCache::Set(core::MemCache::kSelectLevelId, animals.back()->id);
  engine::SceneManager::Register("MainMenu", [] { engine::Node::Create("MenuStandIn"); });
  Ui()->OnNextLevelPressed();
  app->StepSeconds(0.6);
  EXPECT_EQ(engine::SceneManager::ActiveSceneName(), "MainMenu");
  EXPECT_EQ(nextSignals, 1);
}

TEST_F(MainGameTest, AWrongFillPulsesTheHeartsAndThenShowsTheCount) {
  Open("heart");
  Game().heart = 2;
  // Writing the heart count does not touch the label, so it is brought in line by hand; the check
  // for "X2" below needs a known old value.
  Ui()->UpdateHeart(2, false);
  Controller()->HandleFill({0, 0}, {0, 0});  // ".#.#." : the first cell is empty in the picture
  EXPECT_EQ(Game().heart, 1);
  EXPECT_EQ(Ui()->HeartText()->GetText(), "X2");  // still the old count while it pulses
  app->StepSeconds(0.2);
  // 0.2 s into the pulse the group is near its largest size. The tolerance allows for the frame on
  // which the step ends.
  EXPECT_NEAR(Ui()->HeartGroup()->Rect().localScale.x, 1.1f, 0.02f);
  // 0.45 s after the wrong fill the pulse is over: the scale is back at exactly 1 and the label
  // has caught up with the count.
  app->StepSeconds(0.25);
  EXPECT_FLOAT_EQ(Ui()->HeartGroup()->Rect().localScale.x, 1.0f);
  EXPECT_EQ(Ui()->HeartText()->GetText(), "X1");
}

TEST_F(MainGameTest, SharingCapturesTheScreenAndOffersItWithTheLink) {
  Open("heart");
  // The list of requests is static and would otherwise still hold those of earlier tests.
  platform::Share::ClearRequests();
  Ui()->OnSharePressed();
  app->Step(5);
  const auto requests = platform::Share::Requests();
  ASSERT_EQ(requests.size(), 1u);
  EXPECT_EQ(requests[0].file, root / GameUI::kScreenShotName);
  EXPECT_TRUE(fs::exists(requests[0].file));
  // rfind with position 0 can match only at the very start, so this is a prefix test; what follows
  // the fixed words is not compared.
  EXPECT_EQ(requests[0].text.rfind("Look at this beautiful art. Check out Tessel ", 0), 0u) << requests[0].text;
}

TEST_F(MainGameTest, AFirstLevelTeachesThenOffersTheDailyReward) {
  // Must be set before Open, which would otherwise mark the tutorial as played and take the
  // reward.
  quiet = false;
  Open("ladybug");
  app->StepSeconds(1.0);
  engine::Node* tutorial = engine::ScriptRunner::FindNode("img_black_cover");
  auto* popups = base::Locator<PopupSystem>::Instance();
  ASSERT_NE(popups, nullptr);
  EXPECT_EQ(popups->Top(), nullptr) << "the reward waits for the tutorial";
  engine::Node* close = engine::ScriptRunner::FindNode("btn_close");
  ASSERT_NE(close, nullptr);
  ASSERT_NE(tutorial, nullptr);
  app->Tap(engine::HeadlessApp::ScreenCenterOf(close));
  app->StepSeconds(1.0);
  ASSERT_NE(popups->Top(), nullptr);
  // Looks for the popup's name inside the node's name, so additions to the node's name do not
  // matter.
  EXPECT_NE(popups->Top()->Node()->Name().find("DailyRewardPopup"), std::string::npos);
  // The next opening shows no tutorial already seen and no second reward today.
  const auto shown = Data().Get<UserInventoryData>().shownTutorialIds;
  EXPECT_EQ(shown.size(), 1u);
}

TEST_F(MainGameTest, PaperModeHidesHeartsHintAndColourButton) {
  Open("heart");
  // The records exist only once the first Open has booted the game, so the setting is changed
  // between two Opens. The second one builds the screen again with the setting already on.
  Data().Get<UserSettingData>().paperMode = true;
  Open("heart");
  EXPECT_FALSE(Ui()->HeartGroup()->ActiveSelf());
  EXPECT_FALSE(Ui()->HintButton()->ActiveSelf());
  EXPECT_FALSE(Ui()->ColorButton()->ActiveSelf());
}

// The switches of the settings popup reach the screen through the one change signal.
TEST_F(MainGameTest, DpadAndColourSwitchFollowTheirSettings) {
  Open("heart");
  auto& settings = Data().Get<UserSettingData>();
  ASSERT_TRUE(Ui()->ActiveControlUI().dPad->ActiveSelf());
  ASSERT_TRUE(Ui()->ImgSwitchColorDeactive()->Node()->ActiveSelf());
  settings::Toggle(settings, *SettingsTable::Find(setting_keys::kShowDpad));
  EXPECT_FALSE(Ui()->ActiveControlUI().dPad->ActiveSelf());
  EXPECT_TRUE(Ui()->ImgSwitchColorDeactive()->Node()->ActiveSelf()) << "only the key's own view changes";
  settings::Toggle(settings, *SettingsTable::Find(setting_keys::kColorMode));
  EXPECT_TRUE(Ui()->ImgSwitchColorActive()->Node()->ActiveSelf());
  EXPECT_FALSE(Ui()->ImgSwitchColorDeactive()->Node()->ActiveSelf());
  settings::Toggle(settings, *SettingsTable::Find(setting_keys::kShowDpad));
  EXPECT_TRUE(Ui()->ActiveControlUI().dPad->ActiveSelf());
}

}  // namespace
}  // namespace game
