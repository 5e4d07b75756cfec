#pragma once
// A root canvas: lays its children out in units of a 1080 × 1920 design, stretched on one axis to the
// screen's proportions (the design fits inside the screen and the longer side grows), mapped onto the
// screen by one uniform factor. Canvases draw in sortingOrder (then scene) order, higher on top.
#include <vector>

#include "engine/Component.h"
#include "engine/Math.h"

namespace engine {

class Canvas : public Component {
 public:
  static constexpr Vec2 kDesignResolution{1080, 1920};

  int sortingOrder = 0;
  Vec2 referenceResolution = kDesignResolution;

  Canvas() = default;
  Canvas(const Canvas&) = default;

  // Layout units → pixels.
  float ScaleFactor() const;
  // Size of the layout space in units (e.g. 1080 × 2400 on a 1080 × 2400 screen, 1440 × 1920 on 1536 × 2048).
  Vec2 Size() const;
  // Screen pixels (bottom-left) → layout units (bottom-left).
  Vec2 ScreenToCanvas(Vec2 screen) const { return screen / ScaleFactor(); }
  // Safe-area insets in layout units.
  float SafeAreaTop() const;
  float SafeAreaBottom() const;
  float SafeAreaLeft() const;
  float SafeAreaRight() const;

  static float ScaleFactorFor(int screenWidth, int screenHeight, Vec2 reference = kDesignResolution);
  static Vec2 SizeFor(int screenWidth, int screenHeight, Vec2 reference = kDesignResolution);

  // The active root canvases of the loaded scenes in drawing order: by sortingOrder, and at equal
  // order the scene's first, then the objects kept across loads (popups, fades). Reuses `out`.
  static void CollectRootCanvases(std::vector<Canvas*>& out);

  // Fits the node's rect to the screen; run every frame before the update phase and on Awake.
  void Refresh();

 protected:
  void Awake() override { Refresh(); }
};

}  // namespace engine
