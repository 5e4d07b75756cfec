// The cells part of the board: cell views, lines, selection frame, count bubble, heart marker.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include <filesystem>
#include <set>
#include <tuple>

#include "BoardFixture.h"
#include "puzzle/CatalogueCheck.h"
#include "puzzle/CatalogueLoader.h"
#include "puzzle/LevelTables.h"
#include "board/BoardUI.h"
#include "data/SettingsTable.h"
#include "game/Signals.h"
#include "engine/ui/Text.h"

namespace game {
namespace {

using testing::At;
using testing::BoardFixture;
using testing::ExpectPixel;
using testing::Picture15;
using testing::Picture5;

TEST(BoardCellsTest, Rendered15x15ShowsFillsMarksWrongCellsAndThickLines) {
  BoardFixture f(Picture15(), {0.2f, 0.6f, 0.3f, 1});
  f.Set(3, 2, CellState::Filled);
  f.Set(0, 4, CellState::UserMarked);
  f.Set(0, 7, CellState::Wrong);
  f.Set(6, 9, CellState::BlindFilled);
  f.Build();
  f.app.Step(1);
  const float a = f.helper.CellSize;
  ExpectPixel(At(f, f.CellCentre(3, 2) + engine::Vec2{a / 4, 0}), {0.2f, 0.6f, 0.3f},
              "filled cell in the picture's colour");
  ExpectPixel(At(f, f.CellCentre(6, 9) + engine::Vec2{a / 4, 0}), f.settings.highlightColor,
              "blind fill in the highlight colour");
  ExpectPixel(At(f, f.CellCentre(0, 4)), {0.42f, 0.47f, 0.56f}, "mark's X crosses at the centre", 12);
  ExpectPixel(At(f, f.CellCentre(0, 4) + engine::Vec2{a / 4, 0}), engine::Color::White(),
              "mark's X leaves the sides open", 12);
  ExpectPixel(At(f, f.CellCentre(0, 7)), {0.80f, 0.16f, 0.18f}, "wrong cell's red X", 12);
  ExpectPixel(At(f, f.CellCentre(5, 5)), engine::Color::White(), "unfilled cell shows the board");
  // Line 5 is thick (6 units, bigLineColor), line 4 thin; both drawn over the cells.
  const float top = f.helper.CanvasSize.y + f.helper.BoardStartPos.y;
  const float x5 = f.helper.BoardStartPos.x + 5 * a;
  ExpectPixel(At(f, {x5 + 2, top - a * 1.5f}), f.configs.bigLineColor, "thick column line 5");
  ExpectPixel(At(f, {x5 - 2.5f, top - a * 1.5f}), f.configs.bigLineColor, "thick line is 6 wide");
  ExpectPixel(At(f, {f.helper.BoardStartPos.x + a * 3.5f, top - 10 * a + 2}), f.configs.bigLineColor,
              "thick row line 10");
  ExpectPixel(At(f, {f.helper.BoardStartPos.x + 4 * a, top - a * 1.5f}), f.configs.smallLineColor, "thin line 4");
  ExpectPixel(At(f, {f.helper.BoardStartPos.x + 4 * a + 3, top - a * 1.5f}), engine::Color::White(),
              "thin line is 2 wide");
  // Borders lie outside the cells.
  ExpectPixel(At(f, {f.helper.BoardStartPos.x - 2.5f, top - a * 7}), f.configs.bigLineColor, "left border");
  ExpectPixel(At(f, {f.helper.BoardStartPos.x + a * 7, top + 2.5f}), f.configs.bigLineColor, "top border");
}

TEST(BoardCellsTest, CellViewsFollowStatesAndColourSettings) {
  BoardFixture f(Picture15(), {0.2f, 0.6f, 0.3f, 1});
  f.Set(3, 2, CellState::Filled);
  f.Set(4, 2, CellState::BlindFilled);
  f.Set(0, 4, CellState::AutoMarked);
  f.Set(0, 7, CellState::Wrong);
  BoardUI& b = f.Build();
  EXPECT_FALSE(b.GetCellUI({5, 5})->Node()->ActiveSelf());
  EXPECT_EQ(b.GetCellUI({3, 2})->Node()->Name(), "Cell_3_2");
  EXPECT_EQ(b.GetCellUI({3, 2})->GetImage()->sprite, b.GetCellUI({4, 2})->GetImage()->sprite);
  EXPECT_EQ(b.GetCellUI({3, 2})->GetImage()->color, (engine::Color{0.2f, 0.6f, 0.3f, 1}));
  // A blind fill shows the highlight colour even in colour mode, right or wrong.
  EXPECT_EQ(b.GetCellUI({4, 2})->GetImage()->color, f.settings.highlightColor);
  f.Set(0, 3, CellState::BlindFilled);  // column 0 is empty in the picture
  b.UpdateCellUI({0, 3}, false);
  EXPECT_EQ(b.GetCellUI({0, 3})->GetImage()->color, f.settings.highlightColor);

  f.settings.colorMode = false;
  f.settings.highlightColor = {0.1f, 0.3f, 0.9f, 1};
  SignalHub::Emit(SettingChangedSignal{std::string(setting_keys::kColorMode)});
  EXPECT_EQ(b.GetCellUI({3, 2})->GetImage()->color, f.settings.highlightColor);
  EXPECT_EQ(b.GetCellUI({4, 2})->GetImage()->color, f.settings.highlightColor);
  EXPECT_EQ(b.GetCellUI({0, 4})->GetImage()->color, engine::Color::White());
  EXPECT_EQ(b.GetCellUI({0, 7})->GetImage()->color, engine::Color::White());
  b.SwitchColor();
  EXPECT_TRUE(f.settings.colorMode);
  EXPECT_EQ(b.GetCellUI({3, 2})->GetImage()->color, (engine::Color{0.2f, 0.6f, 0.3f, 1}));

  // A cell changed by the rules shows after a refresh; Unfilled hides it again.
  f.Set(5, 5, CellState::Filled);
  const Vector2Int changed[] = {{5, 5}};
  b.UpdateCellUI(changed, false, false);
  EXPECT_TRUE(b.GetCellUI({5, 5})->Node()->ActiveSelf());
  f.Set(5, 5, CellState::Unfilled);
  b.UpdateCellUI({5, 5}, false);
  EXPECT_FALSE(b.GetCellUI({5, 5})->Node()->ActiveSelf());
}

TEST(BoardCellsTest, SelectionFrameIsTheSameInBothDirections) {
  BoardFixture f(Picture15());
  BoardUI& b = f.Build();
  const float a = f.helper.CellSize;
  b.ShowFillSelection({2, 4}, {6, 4}, true);
  const auto& rt = b.SelectionUI()->Node()->Rect();
  const engine::Vec2 pos = rt.anchoredPosition, size = rt.sizeDelta;
  EXPECT_EQ(size, (engine::Vec2{5 * 207.0f, 207}));
  EXPECT_FLOAT_EQ(rt.localScale.x, a / 207);
  EXPECT_NEAR(pos.x, 2 * a, 1e-3);
  EXPECT_NEAR(pos.y, -4 * a, 1e-3);
  const auto fillSprite = b.SelectionUI()->sprite;
  b.ShowFillSelection({6, 4}, {2, 4}, true);
  EXPECT_EQ(rt.anchoredPosition, pos);
  EXPECT_EQ(rt.sizeDelta, size);
  b.ShowFillSelection({3, 9}, {3, 9}, false);
  EXPECT_EQ(rt.sizeDelta, (engine::Vec2{207, 207}));
  EXPECT_NE(b.SelectionUI()->sprite, fillSprite);
  // Columns upwards.
  b.ShowFillSelection({3, 9}, {3, 6}, true);
  EXPECT_EQ(rt.sizeDelta, (engine::Vec2{207, 4 * 207.0f}));
  EXPECT_NEAR(rt.anchoredPosition.y, -6 * a, 1e-3);
  b.HideFillSelection();
  EXPECT_FALSE(b.SelectionUI()->Node()->ActiveSelf());
}

TEST(BoardCellsTest, CountIndicatorFollowsTheFingerAndStaysOnScreen) {
  BoardFixture f(Picture15(), {0.9f, 0.2f, 0.3f, 1}, 1080, 2400);
  BoardUI& b = f.Build();
  auto* ind = b.SelectingIndicator();
  auto& rt = ind->GetRect();
  const float w = rt.sizeDelta.x;
  b.ShowSelectingIndicator("3", {500, 1000}, true);
  EXPECT_TRUE(ind->Node()->ActiveSelf());
  EXPECT_EQ(rt.anchoredPosition, (engine::Vec2{500, 1000 - 2400 + 200}));
  EXPECT_TRUE(ind->IsShowingNormal());
  b.ShowSelectingIndicator("3", {2, 2390}, false);  // Mark: the cancel background
  EXPECT_FALSE(ind->IsShowingNormal());
  EXPECT_FLOAT_EQ(rt.anchoredPosition.x, w / 2);
  EXPECT_FLOAT_EQ(rt.anchoredPosition.y, -w / 2 - f.helper.SafeAreaTop);
  b.ShowSelectingIndicator("3", {1079, 0}, true);
  EXPECT_FLOAT_EQ(rt.anchoredPosition.x, f.helper.CanvasSize.x - w / 2);
  EXPECT_FLOAT_EQ(rt.anchoredPosition.y, -2400 + 200);

  // Off the board: the X pulses once; back on: the count again.
  f.app.Step(30);
  b.ShowCancelIndicator({500, 1000});
  EXPECT_EQ(ind->CurrentText(), "<b>X");
  f.app.Step(2);
  EXPECT_GT(rt.localScale.x, 1.0f);  // pulsing
  f.app.Step(30);
  b.ShowCancelIndicator({510, 1000});
  f.app.Step(2);
  EXPECT_FLOAT_EQ(rt.localScale.x, 1.0f);  // no second pulse
  b.ShowSelectingIndicator("4", {510, 1000}, true);
  EXPECT_EQ(ind->CurrentText(), "4");
  b.HideFillSelection();
  EXPECT_FALSE(ind->Node()->ActiveSelf());
}

TEST(BoardCellsTest, WrongFillPopsTheHeartOverTheCell) {
  BoardFixture f(Picture15());
  BoardUI& b = f.Build();
  f.Set(0, 6, CellState::Wrong);
  const Vector2Int cells[] = {{0, 6}};
  b.UpdateCellUI(cells, true, true);
  auto& heart = b.LoseHeartUI()->Rect();
  const float a = f.helper.CellSize;
  EXPECT_NEAR(heart.anchoredPosition.x, a / 2, 1e-3);
  EXPECT_NEAR(heart.anchoredPosition.y, -6 * a, 1e-3);
  EXPECT_FLOAT_EQ(heart.localScale.x, 0);
  f.app.StepSeconds(0.6);
  EXPECT_NEAR(heart.localScale.x, 1.0f, 1e-3);
  f.app.StepSeconds(1.0);
  EXPECT_FLOAT_EQ(heart.localScale.x, 0);
  // Marks never animate.
  f.Set(0, 8, CellState::UserMarked);
  b.UpdateCellUI({0, 8}, true);
  f.app.Step(10);
  EXPECT_FLOAT_EQ(heart.localScale.x, 0);
}

TEST(BoardCellsTest, FaintColoursAreTheOnesCloseToAnEmptyCell) {
  const engine::Color empty = BoardCells::EmptyColor();
  struct Case {
    engine::Color fill;
    bool needsEdge;
  } cases[] = {
      {{1, 1, 1, 1}, true},
      {{0xF7 / 255.f, 0xF5 / 255.f, 0xEF / 255.f, 1}, true},  // a panda's white
      {{0xE8 / 255.f, 0xE8 / 255.f, 0xE8 / 255.f, 1}, true},  // light grey
      {{0xDF / 255.f, 0xF0 / 255.f, 0xF5 / 255.f, 1}, true},  // pale blue
      {{0.9f, 0.2f, 0.3f, 0.1f}, true},                       // strong red, nearly transparent
      {UserSettingData::kdefaultHighlightColor, false},
      {{0.2f, 0.6f, 0.3f, 1}, false},
      {{0xC2 / 255.f, 0xE0 / 255.f, 0x8A / 255.f, 1}, true},   // light green: 1.46:1 against white
      {{0x9C / 255.f, 0xCC / 255.f, 0x65 / 255.f, 1}, false},  // a mid green reads by itself
      {{0, 0, 0, 1}, false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(CellUI::NeedsEdge(c.fill, empty), c.needsEdge)
        << c.fill.r << " " << c.fill.g << " " << c.fill.b << " " << c.fill.a;
  }
}

// A 5 × 5 board whose left columns are white and right columns green: a white fill on the white
// board must still show, through a darker inner edge, while the picture's colour stays inside.
TEST(BoardCellsTest, RenderedWhiteFillsShowADarkerEdgeAndKeepTheirColour) {
  const engine::Color white{0xF7 / 255.f, 0xF5 / 255.f, 0xEF / 255.f, 1};
  const engine::Color green{0.2f, 0.6f, 0.3f, 1};
  BoardFixture f(testing::Square(5), {0.2f, 0.6f, 0.3f, 1});
  for (int y = 0; y < 5; ++y)
    for (int x = 0; x < 2; ++x) f.level.colors[y][x] = white;
  f.Set(0, 1, CellState::Filled);
  f.Set(3, 1, CellState::Filled);
  BoardUI& b = f.Build();
  f.app.Step(1);
  const float a = f.helper.CellSize;
  const engine::Color edge = CellUI::EdgeColor(white);
  // Inside the cell, clear of the grid lines: halfway through the edge and at the centre.
  const engine::Vec2 inset{-a / 2 + a * 0.05f, 0};
  ExpectPixel(At(f, f.CellCentre(0, 1)), white, "white fill keeps its colour");
  ExpectPixel(At(f, f.CellCentre(0, 1) + inset), edge, "white fill's edge", 6);
  ExpectPixel(At(f, f.CellCentre(1, 1) + inset), BoardCells::EmptyColor(), "an empty cell has no edge");
  ExpectPixel(At(f, f.CellCentre(3, 1) + inset), green, "a coloured fill has no edge");
  EXPECT_TRUE(b.GetCellUI({0, 1})->EdgeVisible());
  EXPECT_FALSE(b.GetCellUI({3, 1})->EdgeVisible());
  EXPECT_EQ(b.GetCellUI({3, 1})->Edge(), nullptr) << "cells that never need it get no edge node";

  // The edge follows the tint: gone in highlight mode, back in colour mode, and hidden when the
  // cell is marked instead.
  b.SwitchColor();
  EXPECT_FALSE(b.GetCellUI({0, 1})->EdgeVisible());
  b.SwitchColor();
  EXPECT_TRUE(b.GetCellUI({0, 1})->EdgeVisible());
  f.Set(0, 1, CellState::UserMarked);
  b.UpdateCellUI({0, 1}, false);
  EXPECT_FALSE(b.GetCellUI({0, 1})->EdgeVisible());

  // The board stays as it is when the level is won: the solved board still shows its white cells.
  for (int y = 0; y < 5; ++y)
    for (int x = 0; x < 5; ++x) f.Set(x, y, CellState::Filled);
  b.UpdateAllCellUIs();
  f.app.Step(1);
  ExpectPixel(At(f, f.CellCentre(1, 4) + inset), edge, "solved board, white cell", 6);
}

TEST(BoardCellsTest, AFaintHighlightColourEdgesEveryFill) {
  BoardFixture f(testing::Square(5), {0.2f, 0.6f, 0.3f, 1});
  f.settings.colorMode = false;
  f.Set(2, 2, CellState::Filled);
  f.Set(3, 3, CellState::BlindFilled);
  BoardUI& b = f.Build();
  EXPECT_FALSE(b.GetCellUI({2, 2})->EdgeVisible());
  f.settings.highlightColor = {0.98f, 0.98f, 0.97f, 1};
  SignalHub::Emit(SettingChangedSignal{std::string(setting_keys::kHighlightColor)});
  EXPECT_TRUE(b.GetCellUI({2, 2})->EdgeVisible());
  EXPECT_TRUE(b.GetCellUI({3, 3})->EdgeVisible());
  EXPECT_FALSE(b.GetCellUI({1, 1})->EdgeVisible());
  // Refreshes during play reuse the edges made for the colour.
  f.Set(1, 1, CellState::Filled);
  b.UpdateCellUI({1, 1}, false);
  EXPECT_TRUE(b.GetCellUI({1, 1})->EdgeVisible());
}

// WCAG contrast of two drawn pixels.
float Contrast(const engine::Pixel& a, const engine::Pixel& b) {
  auto lin = [](int v) {
    const float c = static_cast<float>(v) / 255.0f;
    return c <= 0.04045f ? c / 12.92f : std::pow((c + 0.055f) / 1.055f, 2.4f);
  };
  auto lum = [&](const engine::Pixel& p) { return 0.2126f * lin(p.r) + 0.7152f * lin(p.g) + 0.0722f * lin(p.b); };
  const float la = lum(a), lb = lum(b);
  return (std::max(la, lb) + 0.05f) / (std::min(la, lb) + 0.05f);
}

// Every colour a fill can take, drawn on a board: each filled cell either stands 1.5:1 off an empty
// cell by its colour, or shows an edge that does (2.5:1) just inside its border. The colours are
// every shipped level's, in colour mode, and a spread of highlight colours (the picker allows any),
// in highlight mode and as paper-mode blind fills.
TEST(BoardCellsTest, EveryFillColourDrawnStandsOffAnEmptyCell) {
  auto catalogue = CatalogueLoader::Load(std::filesystem::path(TESSEL_SOURCE_DIR) / "assets");
  ASSERT_TRUE(catalogue);
  LevelTables::LoadAll(*catalogue);
  std::set<std::tuple<int, int, int, int>> seen;
  std::vector<engine::Color> pictureColours;
  CatalogueCheck::ForEachLevel(*catalogue, [&](const LevelConfigPtr& config, const std::string&) {
    if (!config || !config->spr) return;
    const LevelRuntimeData level(config);
    for (int y = 0; y < level.size.y; ++y)
      for (int x = 0; x < level.size.x; ++x) {
        if (!level.IsColor(x, y)) continue;
        const engine::Color& c = level.GetColor(x, y);
        auto key = std::make_tuple(std::lround(c.r * 255), std::lround(c.g * 255), std::lround(c.b * 255),
                                   std::lround(c.a * 255));
        if (seen.insert(key).second) pictureColours.push_back(c);
      }
  });
  ASSERT_GT(pictureColours.size(), 100u);
  const engine::Color highlights[] = {UserSettingData::kdefaultHighlightColor,
                                      {1, 1, 1, 1},
                                      {0.95f, 0.95f, 0.95f, 1},
                                      {1, 0.97f, 0.75f, 1},
                                      {0.85f, 0.93f, 1, 1},
                                      {0.75f, 0.75f, 0.75f, 1},
                                      {0.2f, 0.2f, 0.2f, 1},
                                      {1, 0.85f, 0.2f, 1}};

  constexpr int kSide = 20;  // colours per board: one per cell
  int probed = 0, edged = 0;
  auto probe = [&](const std::vector<engine::Color>& colours, bool colorMode, CellState state) {
    for (std::size_t first = 0; first < colours.size(); first += kSide * kSide) {
      BoardFixture f(testing::Square(kSide));
      f.settings.colorMode = colorMode;
      for (int i = 0; i < kSide * kSide; ++i) {
        const int x = i % kSide, y = i / kSide;
        f.Set(x, y, state);
        const std::size_t k = std::min(first + i, colours.size() - 1);
        if (colorMode) f.level.colors[y][x] = colours[k];
      }
      if (!colorMode) f.settings.highlightColor = colours[first];
      f.Build();
      f.app.Step(1);
      const engine::Pixel empty{255, 255, 255, 255};
      const float a = f.helper.CellSize;
      for (int i = 0; i < kSide * kSide && first + i < colours.size(); ++i) {
        const int x = i % kSide, y = i / kSide;
        const engine::Pixel centre = At(f, f.CellCentre(x, y));
        // Just inside the cell's left border, clear of the grid line.
        const engine::Pixel edge = At(f, f.CellCentre(x, y) + engine::Vec2{-a / 2 + std::max(4.0f, a * 0.1f), 0});
        const bool byColour = Contrast(centre, empty) >= 1.5f;
        const bool byEdge = Contrast(edge, empty) >= 2.5f;
        ++probed;
        edged += byColour ? 0 : 1;
        const engine::Color& c = colours[first + i];
        EXPECT_TRUE(byColour || byEdge) << "fill " << c.r << " " << c.g << " " << c.b << " " << c.a
                                        << (colorMode ? " (colour mode)" : " (highlight)") << ": centre "
                                        << Contrast(centre, empty) << ":1, edge " << Contrast(edge, empty) << ":1";
        if (!colorMode) break;  // one highlight colour per board
      }
    }
  };
  probe(pictureColours, true, CellState::Filled);
  for (const engine::Color& h : highlights) {
    probe({h}, false, CellState::Filled);
    probe({h}, true, CellState::BlindFilled);
  }
  EXPECT_GT(edged, 0) << "some shipped colours are pale enough to need the edge";
  EXPECT_GT(probed, 100);
}

}  // namespace
}  // namespace game
