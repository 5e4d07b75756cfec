#pragma once
// Designer-set layout and look of the game screen's board: strip sizes, clue colours, grid lines,
// clue typography per board height, cell sprites and the selection indicator's timing. Read once from
// assets/config/visual_configs.json; every value missing or unreadable there keeps the default below
// and is logged, so a broken file still gives a playable board.
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/Math.h"

namespace game {

// Clue typography for one board height.
struct HintUIConfig {
  int size = 0;         // board height (rows) this entry is for
  int fontSize = 0;     // largest font size of a clue number
  int vSpace = 0;       // spacing of the stacked numbers of a column clue
  int hSpace = 0;       // spacing of the side-by-side numbers of a row clue
  float hintSpace = 0;  // half the gap between neighbouring clue cells; also the strip's end padding
};

class VisualConfigs {
 public:
  float minHorizontalHintWidth = 250;
  float minVerticalHintHeight = 320;

  engine::Color hintColorNormal{0.93f, 0.94f, 0.96f, 1};
  engine::Color hintColorSelected{0.99f, 0.90f, 0.55f, 1};
  engine::Color hintColorDisabled{0.80f, 0.84f, 0.88f, 1};
  engine::Color hintColorWrong{0.98f, 0.70f, 0.70f, 1};
  engine::Color hintNumberColorNormal{0.16f, 0.20f, 0.28f, 1};
  engine::Color hintBigNumberColorNormal{0.12f, 0.34f, 0.62f, 1};
  engine::Color hintNumberColorDisabled{0.16f, 0.20f, 0.28f, 0.35f};
  engine::Color hintNumberColorDisabledHighlight{0.16f, 0.20f, 0.28f, 0.5f};

  float maxBoardSizeX = 790;
  float maxBoardSizeY = 1000;

  float smallLineSize = 2;
  engine::Color smallLineColor{0.74f, 0.77f, 0.82f, 1};
  float bigLineSize = 4;
  float boderLineSize = 5;
  engine::Color bigLineColor{0.22f, 0.26f, 0.34f, 1};

  float boardOffsetRight = 24;
  float gameUIOffset = 40;
  // Least height the controls below a portrait board shrink to; a tablet's board grows until then.
  float minGameUIHeight = 520;
  // Widest the control panel beside a landscape board gets.
  float landscapeGameUIWidth = 1080;
  // Smallest clue number at a board's opening view; larger boards open zoomed in to show it.
  float minHintFontSize = 30;
  engine::Vec2 zoomTextHorizontalOffset{-18, 0};
  engine::Vec2 zoomTextVerticalOffset{0, 18};

  float resultBoardCellOffset = 40;
  float resultBoardUIOffsetWidth = 0;
  float resultBoardUIOffsetTop = 0;
  float resultUIOffsetTop = 0;

  std::vector<HintUIConfig> hintFontConfigs;

  // Sprites, as paths below the assets folder.
  std::string sprWrong = "ui/cell_wrong.png";
  std::string sprMark = "ui/cell_mark.png";
  std::string sprFill = "ui/cell_fill.png";
  std::string sprFillNormal = "ui/btn_fill_normal.png";
  std::string sprFillSelected = "ui/btn_fill_selected.png";
  std::string sprMarkNormal = "ui/btn_mark_normal.png";
  std::string sprMarkSelected = "ui/btn_mark_selected.png";

  float indicatorAppearTime = 0.2f;
  float indicatorPulseTime = 0.2f;
  float indicatorPulseScale = 1.2f;

  // The first entry for that board height, or nothing.
  const HintUIConfig* GetHintConfig(int size) const;

  // Values from JSON text; members that are missing or of the wrong kind keep their defaults (and a
  // warning names them). Text that is not a JSON object gives the defaults.
  static VisualConfigs FromJson(std::string_view text);
  // The asset file; an unreadable file is logged and gives the defaults.
  static VisualConfigs Load(const std::filesystem::path& file);
  // The clue typography used when the asset has no entry for a board height: interpolated from the
  // entries it has (or a built-in scale), so a new board size still shows readable clues.
  HintUIConfig FallbackHintConfig(int size) const;
};

}  // namespace game
