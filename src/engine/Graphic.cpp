/*
 * Answers what a drawn node needs to know from its ancestors, and fits a design-sized layout to
 * the screen. Canvas, alpha and touch answers come from walking up the parent chain at the time of
 * the call, so a change to a group counts from the next call on. Root canvases are gathered from
 * the loaded scenes by ascending sortingOrder, and Refresh writes the screen mapping into a root's
 * rect.
 */
#include "engine/Graphic.h"

#include <algorithm>
#include <cmath>

#include "engine/Canvas.h"
#include "engine/CanvasGroup.h"
#include "engine/Node.h"
#include "engine/RectMask.h"
#include "engine/Scene.h"
#include "platform/Screen.h"

namespace engine {

Canvas* Graphic::GetCanvas() const {
  for (const engine::Node* n = Node(); n; n = n->Parent())
    if (Canvas* c = n->GetCanvas()) return c;
  return nullptr;
}

float Graphic::EffectiveAlpha() const { return color.a * CanvasGroup::AlphaInHierarchy(Node()); }

void SolidRect::Populate(DrawContext& ctx) { ctx.AddSolid(ctx.rect, color); }

// ---- CanvasGroup ----------------------------------------------------------------------------------

float CanvasGroup::AlphaInHierarchy(const engine::Node* node) {
  // Groups of 0.5 and 0.8 multiply to 0.4. If the lower one is the 0.8 and ignores its parents,
  // the walk ends there with 0.8: its own alpha still counts.
  float a = 1;
  for (const engine::Node* n = node; n; n = n->Parent()) {
    const CanvasGroup* g = n->GetCanvasGroup();
    // A disabled group is passed over whole, so its ignoreParentGroups does not stop the walk
    // either.
    if (!g || !g->Enabled()) continue;
    a *= g->alpha;
    if (g->ignoreParentGroups) break;
  }
  return a;
}

bool CanvasGroup::GroupsAllowInteraction(const engine::Node* node) {
  for (const engine::Node* n = node; n; n = n->Parent()) {
    const CanvasGroup* g = n->GetCanvasGroup();
    if (!g || !g->Enabled()) continue;
    // Tested before ignoreParentGroups, so a group cut off from its parents can still refuse for
    // itself.
    if (!g->interactable) return false;
    if (g->ignoreParentGroups) break;
  }
  return true;
}

bool CanvasGroup::GroupsBlockRaycasts(const engine::Node* node) {
  for (const engine::Node* n = node; n; n = n->Parent()) {
    const CanvasGroup* g = n->GetCanvasGroup();
    if (!g || !g->Enabled()) continue;
    if (!g->blocksRaycasts) return false;
    if (g->ignoreParentGroups) break;
  }
  return true;
}

// ---- RectMask -------------------------------------------------------------------------------------

engine::Rect RectMask::ClipRect() const {
  const engine::Rect r = Node()->Rect().rect();
  // Positive padding moves an edge inwards, negative padding outwards.
  return engine::Rect::MinMax(r.xMin() + paddingLeft, r.yMin() + paddingBottom, r.xMax() - paddingRight,
                              r.yMax() - paddingTop);
}

// ---- Canvas ---------------------------------------------------------------------------------------

float Canvas::ScaleFactorFor(int w, int h, Vec2 reference) {
  // The design fits inside the screen; the other axis grows.
  return std::min(static_cast<float>(w) / reference.x, static_cast<float>(h) / reference.y);
}

// With a 1080x1920 reference, a 1440x3200 screen gives min(1.333, 1.667) = 1.333 and a size of
// 1080x2400.
Vec2 Canvas::SizeFor(int w, int h, Vec2 reference) {
  const float f = ScaleFactorFor(w, h, reference);
  return {static_cast<float>(w) / f, static_cast<float>(h) / f};
}

float Canvas::ScaleFactor() const {
  return ScaleFactorFor(platform::Screen::Width(), platform::Screen::Height(), referenceResolution);
}

Vec2 Canvas::Size() const {
  return SizeFor(platform::Screen::Width(), platform::Screen::Height(), referenceResolution);
}

float Canvas::SafeAreaTop() const {
  const engine::Rect s = platform::Screen::SafeArea();
  // The safe area's y counts from the bottom, so the top inset is what remains above it: 2400 -
  // 2240 - 60 = 100 pixels, or 80 units at a factor of 1.25.
  return (platform::Screen::Height() - s.height - s.y) / ScaleFactor();
}
float Canvas::SafeAreaBottom() const { return platform::Screen::SafeArea().y / ScaleFactor(); }
float Canvas::SafeAreaLeft() const { return platform::Screen::SafeArea().x / ScaleFactor(); }
float Canvas::SafeAreaRight() const {
  const engine::Rect s = platform::Screen::SafeArea();
  return (platform::Screen::Width() - s.width - s.x) / ScaleFactor();
}

void Canvas::Refresh() {
  engine::Node* n = Node();
  if (!n || n->Parent()) return;  // only a root canvas maps onto the screen
  const float f = ScaleFactor();
  auto& rt = n->Rect();
  rt.anchorMin = {0, 0};
  rt.anchorMax = {0, 0};
  rt.pivot = {0.5f, 0.5f};
  // Layout units times localScale cover the screen exactly, centred on its middle.
  rt.sizeDelta = Size();
  rt.anchoredPosition = {platform::Screen::Width() * 0.5f, platform::Screen::Height() * 0.5f};
  rt.localScale = {f, f};
  rt.localRotation = 0;
}

void Canvas::CollectRootCanvases(std::vector<Canvas*>& out) {
  out.clear();
  auto add = [&out](Scene* s) {
    if (!s) return;
    for (const auto& root : s->Roots()) {
      Canvas* c = root->GetCanvas();
      if (c && c->IsActiveAndEnabled()) out.push_back(c);
    }
  };
  add(SceneManager::ActiveScene());
  add(SceneManager::PersistentSceneIfLoaded());
  // Insertion sort: stable, no allocation, and there are only a few canvases.
  for (std::size_t i = 1; i < out.size(); ++i) {
    Canvas* c = out[i];
    std::size_t j = i;
    // The strict comparison keeps equal orders as collected, so the persistent scene's canvases
    // follow the active scene's.
    while (j > 0 && out[j - 1]->sortingOrder > c->sortingOrder) {
      out[j] = out[j - 1];
      --j;
    }
    out[j] = c;
  }
}

}  // namespace engine
