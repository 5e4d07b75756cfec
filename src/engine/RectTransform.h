#pragma once
// A node's rectangle, with the mobile engine's conventions: anchors are fractions of the parent's rect,
// the pivot is a fraction of this rect, anchoredPosition places the pivot relative to the anchor
// reference point (the anchors' corners interpolated by the pivot), and sizeDelta is the size beyond
// the anchors' span. y grows upwards; rotation is counter-clockwise in degrees.
//
// World space is screen pixels from the bottom-left corner. A root node's parent rect is the screen;
// a Canvas on a root node maps its layout units onto the screen with one uniform scale.
#include <array>

#include "engine/Math.h"

namespace engine {

class Node;

class RectTransform {
 public:
  Vec2 anchorMin{0.5f, 0.5f};
  Vec2 anchorMax{0.5f, 0.5f};
  Vec2 pivot{0.5f, 0.5f};
  Vec2 anchoredPosition{0, 0};
  Vec2 sizeDelta{100, 100};
  Vec2 localScale{1, 1};
  float localRotation = 0;  // degrees about the screen axis

  enum class Axis { Horizontal, Vertical };
  enum class Edge { Left, Right, Top, Bottom };

  // The rectangle in this node's local space: (-pivot × size, size).
  Rect rect() const;
  Vec2 Size() const { return rect().size(); }
  // The parent's local rect (the screen rect, in pixels, for a root).
  Rect ParentRect() const;

  // Offsets of the lower-left / upper-right corners from the anchors (the editor's Left/Bottom and
  // -Right/-Top values).
  Vec2 offsetMin() const;
  Vec2 offsetMax() const;
  void SetOffsetMin(Vec2 v);
  void SetOffsetMax(Vec2 v);
  void SetSizeWithCurrentAnchors(Axis axis, float size);
  void SetInsetAndSizeFromParentEdge(Edge edge, float inset, float size);
  // Fill the parent: anchors 0..1, no offsets.
  void Stretch();
  void SetAnchors(Vec2 min, Vec2 max) {
    anchorMin = min;
    anchorMax = max;
  }

  // The pivot's position in the parent's local space (what "localPosition" is in the mobile engine).
  Vec2 LocalPosition() const;
  void SetLocalPosition(Vec2 p);
  // The pivot in world space (screen pixels).
  Vec2 Position() const;
  void SetPosition(Vec2 world);

  // Local space → parent's local space.
  Affine2D LocalMatrix() const;
  // Local space → world (screen pixels).
  Affine2D LocalToWorldMatrix() const;
  Vec2 LocalToWorld(Vec2 local) const { return LocalToWorldMatrix().Apply(local); }
  // false when the transform is degenerate (a zero scale somewhere above).
  bool WorldToLocal(Vec2 world, Vec2* local) const;

  // Corners in world space: bottom-left, top-left, top-right, bottom-right.
  std::array<Vec2, 4> GetWorldCorners() const;
  std::array<Vec2, 4> GetLocalCorners() const;
  // Axis-aligned bounds of the world corners.
  Rect WorldRect() const;
  bool ContainsScreenPoint(Vec2 screen) const;
  // Screen pixels → this rect's local space, like the mobile engine's ScreenPointToLocalPointInRectangle.
  bool ScreenPointToLocal(Vec2 screen, Vec2* local) const { return WorldToLocal(screen, local); }

  // Helpers for the layout maths, for callers that already hold the parent rect.
  static Rect ComputeRect(const RectTransform& rt, const Rect& parentRect);
  static Vec2 ComputeLocalPosition(const RectTransform& rt, const Rect& parentRect);
  static Affine2D ComputeLocalMatrix(const RectTransform& rt, const Rect& parentRect);

  Node* GetNode() const { return _node; }

  RectTransform() = default;
  // Copies the layout values only; the owner stays.
  RectTransform& operator=(const RectTransform& o);
  RectTransform(const RectTransform&) = delete;

 private:
  friend class Node;
  Node* _node = nullptr;
};

}  // namespace engine
