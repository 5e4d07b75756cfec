#pragma once
// What changed between the frame on screen and the next one: the screen rectangles whose pixels may
// differ (quads moved, faded, re-tinted, added, removed, or drawn from a texture with new pixels).
// Back ends that keep the last frame redraw only these; a turning ray costs its own rectangle.
// Comparing keeps its vectors' capacity, so a built scene compares without allocating.
#include <cstdint>
#include <vector>

#include "engine/DrawList.h"
#include "platform/Window.h"

namespace engine {

class FrameDamage {
 public:
  // More rectangles than this merge into the ones they grow least.
  static constexpr int kMaxRects = 8;

  // The damage of drawing `list` where the remembered list is shown. changedTextures: backend ids
  // whose pixels changed since then.
  void Compute(const DrawList& list, int width, int height, const Color& clear,
               const std::vector<int>& changedTextures);
  // The list was drawn: the next frame compares with it.
  void Remember(const DrawList& list, const Color& clear, int width, int height);
  // Nothing remembered: the next frame is drawn whole.
  void Forget() { _hasShown = false; }

  bool Full() const { return _full; }
  bool Empty() const { return !_full && _rects.empty(); }
  const std::vector<IntRect>& Rects() const { return _rects; }
  // Leading quads drawn exactly as in the remembered frame, over unchanged textures.
  int StableQuads() const { return _stableQuads; }
  // For the window: the damage as the back end takes it.
  platform::FrameDamage ForBackEnd() const;

  // The pixels a quad (4 vertices, renderer space) may touch, inside the screen and the clip.
  static IntRect QuadBounds(const platform::RenderVertex* v, int width, int height, const IntRect* clip);

 private:
  struct QuadKey {
    int texture = 0;
    bool clip = false;
    IntRect clipRect;
    friend bool operator==(const QuadKey&, const QuadKey&) = default;
  };
  // One per batch, not per quad: a frame's keys cost as many entries as it has batches.
  struct KeySpan {
    QuadKey key;
    std::size_t first = 0, count = 0;  // quads
  };
  // The span holding a quad, walked from the last one asked for (the comparison asks in order).
  class SpanCursor {
   public:
    explicit SpanCursor(const std::vector<KeySpan>& spans, bool fromEnd = false)
        : _spans(spans), _at(fromEnd && !spans.empty() ? spans.size() - 1 : 0) {}
    const KeySpan& At(std::size_t quad);

   private:
    const std::vector<KeySpan>& _spans;
    std::size_t _at;
  };
  static void BuildKeys(const DrawList& list, std::vector<KeySpan>& keys);
  void AddQuad(const platform::RenderVertex* v, const QuadKey& key);
  void Add(IntRect r);

  std::vector<platform::RenderVertex> _shownVertices;
  std::vector<KeySpan> _shownKeys, _keys;
  std::size_t _quads = 0, _shownQuads = 0;
  Color _shownClear;
  int _shownWidth = 0, _shownHeight = 0;
  bool _hasShown = false;

  int _width = 0, _height = 0;
  bool _full = true;
  std::vector<IntRect> _rects;
  int _stableQuads = 0;
};

}  // namespace engine
