/*
 * Draws one level's board into a PNG without a window and prints the measures it was laid out
 * with. Render passes the command's arguments to RunRenderCommand, which checks the options, loads
 * the catalogue, fills a grid of cell states and only then starts the headless engine. The board
 * view is built from that grid and the level, optionally pinched to a zoom, stepped for a few
 * frames and saved. Bad options give exit status 2, while a level, grid file or output that fails
 * gives 1.
 */
#include "render.h"

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <optional>
#include <string>

#include "Drawing.h"
#include "Tool.h"
#include "board/BoardUI.h"
#include "board/VisualConfigs.h"
#include "board/VisualHelper.h"
#include "base/Log.h"
#include "data/UserSettingData.h"
#include "engine/Application.h"
#include "engine/Canvas.h"
#include "engine/Graphic.h"
#include "engine/Node.h"
#include "puzzle/LevelRuntimeData.h"
#include "puzzle/UserGameData.h"

namespace levels {
namespace {

// Returns 2 so that a caller can end with `return RenderUsage();`, and writes to stderr, which
// keeps stdout for the result line.
int RenderUsage() {
  std::fputs(
      "usage: tessel-levels render ID OUT.png [--state solved|empty|GRID_FILE] [--screen WxH] [--zoom S]\n"
      "  --state   solved: the picture filled; empty (default); or a grid file, one line per row:\n"
      "            . unfilled  # filled  x marked  a auto-marked  ! wrong  b blind-filled\n"
      "  --screen  screen size in pixels (default 1080x1920)\n"
      "  --zoom S  pinch the board to scale S about its centre (boards of more than 10 columns)\n",
      stderr);
  return 2;
}

// One character per cell, one line per row: '.' or '0' unfilled, '#' or '1' filled, 'x' or '2'
// marked, '!' or '3' wrong, 'a' or '4' auto-marked, 'b' or '5' blind-filled.
std::optional<std::vector<std::vector<game::CellState>>> ReadGrid(const std::string& path, game::Vector2Int size) {
  std::ifstream in(path);
  if (!in) {
    std::fprintf(stderr, "can not read grid file '%s'\n", path.c_str());
    return std::nullopt;
  }
  std::vector<std::vector<game::CellState>> grid;
  std::string line;
  while (std::getline(in, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    // Blank lines are skipped before rows are counted, so they may separate blocks of rows; the
    // row number in a message counts the rows kept.
    if (line.empty()) continue;
    std::vector<game::CellState> row;
    for (char ch : line) {
      using game::CellState;
      switch (ch) {
        case '.':
        case '0': row.push_back(CellState::Unfilled); break;
        case '#':
        case '1': row.push_back(CellState::Filled); break;
        case 'x':
        case '2': row.push_back(CellState::UserMarked); break;
        case '!':
        case '3': row.push_back(CellState::Wrong); break;
        case 'a':
        case '4': row.push_back(CellState::AutoMarked); break;
        case 'b':
        case '5': row.push_back(CellState::BlindFilled); break;
        // Spaces and tabs add no cell, so "# # ." is read as three cells, the same as "##.".
        case ' ':
        case '\t': break;
        default: std::fprintf(stderr, "grid file '%s': unknown cell '%c'\n", path.c_str(), ch); return std::nullopt;
      }
    }
    // Both dimensions must match the level exactly, because the grid replaces the level's
    // cellStates as a whole; nothing is padded or cut.
    if (static_cast<int>(row.size()) != size.x) {
      std::fprintf(stderr, "grid file '%s': row %zu has %zu cells, the level has %d columns\n", path.c_str(),
                   grid.size() + 1, row.size(), size.x);
      return std::nullopt;
    }
    grid.push_back(std::move(row));
  }
  if (static_cast<int>(grid.size()) != size.y) {
    std::fprintf(stderr, "grid file '%s': %zu rows, the level has %d\n", path.c_str(), grid.size(), size.y);
    return std::nullopt;
  }
  return grid;
}

// Reads "1080x1920" as a number, a separator and a number, with x or X between them. The outputs
// are written only on success, so the caller's defaults survive a refused text.
bool ParseScreen(const std::string& text, int* w, int* h) {
  char x = 0;
  int a = 0, b = 0;
  if (std::sscanf(text.c_str(), "%d%c%d", &a, &x, &b) != 3 || (x != 'x' && x != 'X') || a < 64 || b < 64 || a > 8192 ||
      b > 8192)
    return false;
  *w = a;
  *h = b;
  return true;
}

int Render(const Args& args) { return RunRenderCommand(args.assets, args.rest); }

const CommandRegistration kRender{RenderCommand(Render)};

}  // namespace

int RunRenderCommand(const std::filesystem::path& assets, const std::vector<std::string>& args) {
  std::vector<std::string> positional;
  std::string state = "empty";
  int width = 1080, height = 1920;
  float zoom = 1;
  for (std::size_t i = 0; i < args.size(); ++i) {
    // An option without a following value fails its own test and, since it starts with '-',
    // reaches the usage branch below.
    if (args[i] == "--state" && i + 1 < args.size()) {
      state = args[++i];
    } else if (args[i] == "--screen" && i + 1 < args.size()) {
      if (!ParseScreen(args[++i], &width, &height)) {
        std::fprintf(stderr, "bad --screen '%s' (WxH, 64 to 8192 pixels)\n", args[i].c_str());
        return 2;
      }
    } else if (args[i] == "--zoom" && i + 1 < args.size()) {
      zoom = std::strtof(args[++i].c_str(), nullptr);
      // Text that is not a number makes strtof return 0, which is below 1 and refused. Writing the
      // test as a negated range also refuses NaN, for which both comparisons are false.
      if (!(zoom >= 1 && zoom <= 10)) {
        std::fprintf(stderr, "bad --zoom '%s' (1 to 10)\n", args[i].c_str());
        return 2;
      }
    } else if (!args[i].empty() && args[i][0] == '-') {
      return RenderUsage();  // -h and anything unknown
    } else {
      positional.push_back(args[i]);
    }
  }
  if (positional.size() != 2) return RenderUsage();
  const std::string& id = positional[0];
  const std::string& out = positional[1];

  Session session(assets, false);
  if (!session.loaded) return 1;
  const game::LevelConfigPtr config = FindLevelWithPicture(session, id);
  if (!config) return 1;
  const game::LevelRuntimeData level(config);

  game::UserGameData game;
  game.levelId = id;
  // Cells are indexed [y][x], one inner vector per row. This all-unfilled grid is the "empty"
  // state and the base on which "solved" fills in the picture's cells.
  game.cellStates.assign(level.size.y, std::vector<game::CellState>(level.size.x, game::CellState::Unfilled));
  if (state == "solved") {
    for (int y = 0; y < level.size.y; ++y)
      for (int x = 0; x < level.size.x; ++x)
        if (level.IsColor(x, y)) game.cellStates[y][x] = game::CellState::Filled;
  } else if (state != "empty") {
    // A state other than the two known words is taken as a path, so a misspelt word is reported as
    // a grid file that can not be read.
    auto grid = ReadGrid(state, level.size);
    if (!grid) return 1;
    game.cellStates = std::move(*grid);
  }

  // The engine is started after the level and grid have been accepted, so wrong input ends the
  // command before that work is done.
  engine::HeadlessApp app(width, height);
  const game::VisualConfigs visualConfigs = game::VisualConfigs::Load(assets / "config" / "visual_configs.json");
  game::VisualHelper visualHelper(visualConfigs,
                                  game::ScreenMetrics::Full(static_cast<float>(width), static_cast<float>(height)));
  // Has to run before the board is set up and before the board's size and position are read for
  // the zoom and the closing report.
  visualHelper.InitBoardSizes(level);
  game::UserSettingData settings;

  engine::Node* root = engine::Node::Create("RenderCanvas");
  root->AddComponent<engine::Canvas>();
  engine::Node* background = engine::Node::Create("Background", root);
  background->Rect().Stretch();
  background->AddComponent<engine::SolidRect>(engine::Color{0.97f, 0.97f, 0.98f, 1});
  // The services hold addresses of locals in this function, so those objects must stay in place
  // while the board is set up, stepped and saved.
  game::BoardUI::Services services;
  services.visualHelper = &visualHelper;
  services.visualConfigs = &visualConfigs;
  services.settings = &settings;
  services.assetsDir = assets;
  game::BoardUI* board = game::BoardUI::Create(root, services);
  board->Setup(level, game);
  // The centre's y is counted up from the bottom: with a canvas 1920 high, a start y of -400 and a
  // board 1000 high it is 1920 - 400 - 500 = 1020. A zoom of 1 sends no gesture at all.
  if (zoom > 1) {
    // A pinch about the board's centre, as the game's gesture source would report it.
    const engine::Vec2 c{visualHelper.BoardStartPos.x + visualHelper.BoardSize.x / 2,
                         visualHelper.CanvasSize.y + visualHelper.BoardStartPos.y - visualHelper.BoardSize.y / 2};
    // The two fingers start 500 apart on a level line through the centre, so baseDelta is (500, 0)
    // and a zoom of 2 asks for a delta of (1000, 0).
    game::MultiTouchEvent e;
    e.pos1 = c - engine::Vec2{250, 0};
    e.pos2 = c + engine::Vec2{250, 0};
    e.baseCenter = c;
    e.baseDelta = e.pos2 - e.pos1;
    board->OnZoomBegan(e);
    // Each move carries the same delta, worked out from baseDelta and not from the previous move,
    // so repeating it does not multiply the scale.
    for (int i = 0; i < 60; ++i) {
      e.delta = e.baseDelta * zoom;
      board->OnZoomMoved(e);
    }
  }
  // The frames are stepped after setup and pinch, so the saved picture comes from a board that has
  // been through three updates.
  app.Step(3);
  if (!app.SaveFrame(out)) {
    std::fprintf(stderr, "can not write '%s'\n", out.c_str());
    return 1;
  }
  // The closing line gives the level's size in cells, the screen in pixels and the computed
  // layout, so a layout change can be compared as text.
  std::printf(
      "%s %dx%d on %dx%d: board %.1f x %.1f at (%.1f, %.1f), cell %.2f, row clues %.1f wide, column clues %.1f high\n",
      id.c_str(), level.size.x, level.size.y, width, height, visualHelper.BoardSize.x, visualHelper.BoardSize.y,
      visualHelper.BoardStartPos.x, visualHelper.BoardStartPos.y, visualHelper.CellSize,
      visualHelper.HorizontalHintWidth, visualHelper.VerticalHintHeight);
  return 0;
}

}  // namespace levels
