#pragma once
// Stand-in shapes of the result view and its backdrop. Each drawn sprite comes from assets/ui
// (style::TryUiSprite); while a file is missing the view uses a plain shape generated here instead,
// so it looks complete either way.
#include <memory>
#include <string>

#include "engine/Texture.h"

namespace game::result_art {

// Generated white shapes, tinted by the images using them. Each is made once per process.
// A disc sliced so that it stretches into a pill without distorting its round ends.
std::shared_ptr<engine::Sprite> Disc();
// Soft rays around a glow, for the halo.
std::shared_ptr<engine::Sprite> Rays();
// A bright head at the right with a tail fading to the left, for a comet.
std::shared_ptr<engine::Sprite> Streak();
// Icons: an arrow to the right, and three lines with bullets.
std::shared_ptr<engine::Sprite> NextIcon();
std::shared_ptr<engine::Sprite> ListIcon();
// A hooked arrow turning back to the left (undo), and its mirror image (redo).
std::shared_ptr<engine::Sprite> UndoIcon();
std::shared_ptr<engine::Sprite> RedoIcon();

// The disc's slicing: borders kDiscBorder of a kDiscSize texture. For a pill of height h, set the
// image's pixelsPerUnitMultiplier to kDiscSize / h.
inline constexpr int kDiscSize = 128;
inline constexpr float kDiscBorder = 60;

}  // namespace game::result_art
