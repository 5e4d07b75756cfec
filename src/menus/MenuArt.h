#pragma once
// The menu's own sprites (drawn by tools/menu_art into assets/menu) and the interface icons shared
// with the rest of the game (assets/ui). Each sprite loads once; a missing file is logged once and
// answers null, so the menus draw plain shapes instead.
//
//   image->sprite = game::MenuArt::Get(game::MenuArt::kTileFrame);
#include <memory>
#include <string>

#include "engine/Texture.h"

namespace game::MenuArt {

inline constexpr const char* kTileFrame = "tile_frame.png";
inline constexpr const char* kTopBar = "top_bar.png";
inline constexpr const char* kPill = "pill.png";
inline constexpr const char* kRoundButton = "btn_round.png";
inline constexpr const char* kPlaceholder = "placeholder.png";
inline constexpr const char* kConnector = "chain_connector.png";
inline constexpr const char* kSeparator = "separator.png";
inline constexpr const char* kTimelineLine = "timeline_line.png";
inline constexpr const char* kTimelineKnot = "timeline_knot.png";
inline constexpr const char* kTimelineBranch = "timeline_branch.png";
inline constexpr const char* kTimelineRibbon = "timeline_ribbon.png";
inline constexpr const char* kSliderTrack = "slider_track.png";
inline constexpr const char* kSliderHandle = "slider_handle.png";
inline constexpr const char* kChevron = "chevron.png";
inline constexpr const char* kPromoIcon = "promo_icon.png";
inline constexpr const char* kLock = "lock.png";

// A sprite of assets/menu (9-slice borders set for the panels), or null when the file is missing.
std::shared_ptr<engine::Sprite> Get(const std::string& name);

// An icon of assets/ui ("icon_back", "icon_settings", ...); while that file does not exist, the
// menu's fallback drawing of it (assets/menu/fallback_<name without icon_>.png), else null.
std::shared_ptr<engine::Sprite> Icon(const std::string& name);

// Tests: forget what was loaded.
void Clear();

}  // namespace game::MenuArt
