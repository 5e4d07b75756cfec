#pragma once
// A board on the headless engine, built from a picture drawn in text ('#' coloured, '.' empty), with
// the layout numbers fixed here so the shipped look settings can change without touching the tests.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "board/BoardUI.h"
#include "board/VisualConfigs.h"
#include "board/VisualHelper.h"
#include "base/Log.h"
#include "data/UserSettingData.h"
#include "engine/Application.h"
#include "engine/Canvas.h"
#include "engine/Node.h"
#include "platform/Pictures.h"
#include "puzzle/LevelRuntimeData.h"
#include "puzzle/UserGameData.h"

namespace game::testing {

inline platform::Picture PictureFromText(const std::vector<std::string>& rows,
                                         platform::Rgba colour = {0.9f, 0.2f, 0.3f, 1}) {
  platform::Picture p;
  p.name = "fixture";
  p.height = static_cast<int>(rows.size());
  p.width = static_cast<int>(rows[0].size());
  p.pixels.resize(static_cast<std::size_t>(p.width) * p.height);
  for (int y = 0; y < p.height; ++y)
    for (int x = 0; x < p.width; ++x)  // pixel rows are stored bottom row first
      p.pixels[x + p.width * (p.height - 1 - y)] = rows[y][x] == '#' ? colour : platform::Rgba{0, 0, 0, 0};
  return p;
}

inline std::vector<std::string> Square(int n, char fill = '#') {
  return std::vector<std::string>(n, std::string(n, fill));
}

inline VisualConfigs FixtureConfigs() {
  VisualConfigs c;
  c.minHorizontalHintWidth = 250;
  c.minVerticalHintHeight = 320;
  c.boardOffsetRight = 24;
  c.maxBoardSizeX = 790;
  c.maxBoardSizeY = 1000;
  c.smallLineSize = 2;
  c.bigLineSize = 6;
  c.boderLineSize = 5;
  c.smallLineColor = {0.5f, 0.6f, 0.7f, 1};
  c.bigLineColor = {0.1f, 0.2f, 0.3f, 1};
  c.hintNumberColorDisabled = {0, 0, 0, 0.35f};
  for (int rows : {5, 10, 15, 20, 25, 30}) c.hintFontConfigs.push_back({rows, 600 / rows, 0, 4, 1});
  return c;
}

class BoardFixture {
 public:
  explicit BoardFixture(const std::vector<std::string>& picture, platform::Rgba colour = {0.9f, 0.2f, 0.3f, 1},
                        int width = 1080, int height = 1920)
      : app(width, height),
        configs(FixtureConfigs()),
        helper(configs, ScreenMetrics::Full(static_cast<float>(width), static_cast<float>(height))),
        level(PictureFromText(picture, colour)) {
    base::Log::SetStderr(false);
    helper.InitBoardSizes(level.size);
    game.levelId = "fixture";
    game.cellStates.assign(level.size.y, std::vector<CellState>(level.size.x, CellState::Unfilled));
    root = engine::Node::Create("TestCanvas");
    root->AddComponent<engine::Canvas>();
  }

  BoardUI& Build() {
    BoardUI::Services s;
    s.visualHelper = &helper;
    s.visualConfigs = &configs;
    s.settings = &settings;
    s.assetsDir = std::string(TESSEL_SOURCE_DIR) + "/assets";
    board = BoardUI::Create(root, s);
    board->Setup(level, game);
    app.Step(1);
    return *board;
  }

  void Set(int x, int y, CellState s) { game.cellStates[y][x] = s; }

  // Centre of a cell of the unzoomed board in layout units (screen pixels on 1080-wide screens).
  engine::Vec2 CellCentre(int x, int y) const {
    const float a = helper.CellSize;
    return {helper.BoardStartPos.x + a * (x + 0.5f), helper.CanvasSize.y + helper.BoardStartPos.y - a * (y + 0.5f)};
  }

  engine::HeadlessApp app;
  VisualConfigs configs;
  VisualHelper helper;
  LevelRuntimeData level;
  UserGameData game;
  UserSettingData settings;
  engine::Node* root = nullptr;
  BoardUI* board = nullptr;
};

inline void ExpectPixel(const engine::Pixel& p, const engine::Color& c, const char* what, int tolerance = 3) {
  auto ch = [](float v) { return static_cast<int>(std::lround(v * 255)); };
  EXPECT_NEAR(p.r, ch(c.r), tolerance) << what;
  EXPECT_NEAR(p.g, ch(c.g), tolerance) << what;
  EXPECT_NEAR(p.b, ch(c.b), tolerance) << what;
}

inline engine::Pixel At(BoardFixture& f, engine::Vec2 p) {
  return f.app.ReadPixel(static_cast<int>(p.x), static_cast<int>(p.y));
}

// A 15 × 15 picture with an empty first column, so marks and wrong fills have somewhere to go.
inline std::vector<std::string> Picture15() { return std::vector<std::string>(15, "." + std::string(14, '#')); }

// Row 0 of this 5 × 5 picture is 11101: clue 3 1.
inline std::vector<std::string> Picture5() { return {"###.#", "#####", ".....", "#.#.#", "....."}; }

}  // namespace game::testing
