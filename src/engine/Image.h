#pragma once
// A sprite (or a solid colour when there is none) tinted by its colour: simple, 9-slice sliced, or
// filled (a part of it shown, for progress bars and radial timers).
#include <memory>

#include "engine/Graphic.h"
#include "engine/Texture.h"

namespace engine {

class Image : public Graphic {
 public:
  enum class Type { Simple, Sliced, Filled };
  enum class FillMethod { Horizontal, Vertical, Radial360 };
  // Horizontal: 0 left, 1 right. Vertical: 0 bottom, 1 top. Radial360: 0 bottom, 1 right, 2 top, 3 left.
  enum class FillOrigin { Left = 0, Right = 1, Bottom = 0, Top = 1 };

  std::shared_ptr<Sprite> sprite;
  Type type = Type::Simple;
  bool preserveAspect = false;
  bool fillCenter = true;
  FillMethod fillMethod = FillMethod::Horizontal;
  float fillAmount = 1;
  int fillOrigin = 0;
  bool fillClockwise = true;
  // Scales the 9-slice borders: borders are drawn at (pixels / multiplier) layout units.
  float pixelsPerUnitMultiplier = 1;

  Image() = default;
  explicit Image(std::shared_ptr<Sprite> s, Color c = Color::White()) : sprite(std::move(s)) { color = c; }
  Image(const Image&) = default;

  // Size the rect to the sprite's pixel size.
  void SetNativeSize();
  void Populate(DrawContext& ctx) override;
};

}  // namespace engine
