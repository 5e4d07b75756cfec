#pragma once
// The base of everything drawn: a colour, whether it takes touches (raycastTarget), and the quads it
// adds to the frame's draw list. A node draws at most one graphic.
#include "engine/Component.h"
#include "engine/DrawList.h"
#include "engine/Math.h"

namespace engine {

class Canvas;

class Graphic : public Component {
 public:
  Color color = Color::White();
  // Hit by touches and the mouse (and so blocks what lies below).
  bool raycastTarget = true;

  // Emits the graphic's quads; ctx.alpha already holds the canvas groups' product.
  virtual void Populate(DrawContext& ctx) = 0;
  // Finer hit test in local coordinates, after the rect test passed.
  virtual bool IsRaycastLocationValid(Vec2 /*local*/) const { return true; }

  Canvas* GetCanvas() const;
  // Colour and alpha as drawn: colour × canvas groups above.
  float EffectiveAlpha() const;

 protected:
  Graphic() = default;
  Graphic(const Graphic&) = default;
};

// A solid rectangle in its colour: backgrounds, grid lines, blockers.
class SolidRect : public Graphic {
 public:
  SolidRect() = default;
  explicit SolidRect(Color c) { color = c; }
  void Populate(DrawContext& ctx) override;
};

}  // namespace engine
