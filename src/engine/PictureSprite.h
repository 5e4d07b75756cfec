#pragma once
// A picture (a level's pixels) as a sprite: one texel per pixel, point filtered so small pictures
// stay sharp when a tile or popup shows them large.
//
//   image->sprite = engine::SpriteFromPicture(level->spr);
//
// Sprites are cached per picture for as long as anyone holds them, so a list that fills the same
// tile again and again while scrolling reuses one texture instead of building a new one each time.
#include <memory>

#include "engine/Texture.h"
#include "platform/Pictures.h"

namespace engine {

// Null for a null or empty picture.
std::shared_ptr<Sprite> SpriteFromPicture(const std::shared_ptr<const platform::Picture>& picture);

}  // namespace engine
