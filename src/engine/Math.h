#pragma once
// The engine's value types; they live in the platform layer so touches and screens share them.
#include "platform/Geometry.h"

namespace engine {
using platform::Affine2D;
using platform::Color;
using platform::IntRect;
using platform::Pixel;
using platform::Rect;
using platform::Vec2;
}  // namespace engine
