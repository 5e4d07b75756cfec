/*
 * Turns an image's settings into quads for the frame's draw list. Populate first settles what to
 * draw with: a plain colour, the sprite's texture, or white for a radial fill without a sprite. It
 * then cuts the layout rect and the uv rect side by side, by borders or by fill amount, so that
 * the picture is uncovered and not squeezed. Rectangular pieces go through AddRegion, radial
 * wedges through AddTriangle.
 */
#include "engine/Image.h"

#include <algorithm>
#include <cmath>

#include "engine/Node.h"

namespace engine {

void Image::SetNativeSize() {
  if (!sprite || !Node()) return;
  // At 100 pixels per unit one pixel is one layout unit; at 200 a 64 pixel sprite becomes 32 units
  // wide.
  const float scale = 100.0f / sprite->PixelsPerUnit();
  auto& rt = Node()->Rect();
  // With both anchors on one point, sizeDelta is the whole size and does not depend on the
  // parent's.
  rt.anchorMax = rt.anchorMin;
  rt.sizeDelta = {sprite->PixelRect().width * scale, sprite->PixelRect().height * scale};
}

namespace {

// uv rectangle as (u left, v bottom) .. (u right, v top) in renderer coordinates (v down).
struct Uv {
  float u0, vBottom, u1, vTop;
};

// v runs down, so the sprite's bottom edge has the larger v: vBottom is above vTop in value, and
// steps from the bottom towards the top are negative.
Uv SpriteUv(const Sprite& s) {
  const Rect r = s.UvRect();
  return {r.xMin(), r.yMax(), r.xMax(), r.yMin()};
}

void AddRegion(const DrawContext& ctx, Texture* tex, const Rect& r, const Uv& uv, const Color& c) {
  // Dropping empty pieces here lets the sliced case hand over all its cells without checking which
  // borders are zero.
  if (r.width <= 0 || r.height <= 0) return;
  ctx.AddQuad(tex, r, {uv.u0, uv.vBottom}, {uv.u1, uv.vTop}, c);
}

// A triangle drawn as a quad with two equal corners.
void AddTriangle(const DrawContext& ctx, Texture* tex, Vec2 a, Vec2 b, Vec2 c, const Rect& r, const Uv& uv,
                 const Color& color) {
  // Maps a point by its share of the rect; a rect without width or height yields share 0 in place
  // of a division by zero.
  auto toUv = [&](Vec2 p) {
    const float tx = r.width > 0 ? (p.x - r.x) / r.width : 0;
    const float ty = r.height > 0 ? (p.y - r.y) / r.height : 0;
    return Vec2{uv.u0 + (uv.u1 - uv.u0) * tx, uv.vBottom + (uv.vTop - uv.vBottom) * ty};
  };
  // This goes straight to the draw list, so the world transform and ctx.alpha have to be applied
  // here.
  const Vec2 corners[4] = {ctx.world.Apply(a), ctx.world.Apply(b), ctx.world.Apply(c), ctx.world.Apply(c)};
  const Vec2 uvs[4] = {toUv(a), toUv(b), toUv(c), toUv(c)};
  ctx.list->AddQuadUv(tex, corners, uvs, color.WithAlpha(color.a * ctx.alpha));
}

}  // namespace

void Image::Populate(DrawContext& ctx) {
  engine::Rect r = ctx.rect;
  // Past this test only a radial fill can lack a sprite, which is why the Simple and Sliced cases
  // use it without a check.
  if ((!sprite || !sprite->GetTexture()) && !(type == Type::Filled && fillMethod == FillMethod::Radial360)) {
    if (type == Type::Filled) {
      // A solid fill still honours the amount.
      const float f = std::clamp(fillAmount, 0.0f, 1.0f);
      if (fillMethod == FillMethod::Horizontal) {
        // The origin moves before the width shrinks, because xMax depends on both: x 0, width 200
        // and amount 0.25 give x 150, width 50.
        if (fillOrigin == 1) r.x = r.xMax() - r.width * f;
        r.width *= f;
      } else if (fillMethod == FillMethod::Vertical) {
        if (fillOrigin == 1) r.y = r.yMax() - r.height * f;
        r.height *= f;
      }
    }
    ctx.AddSolid(r, color);
    return;
  }
  // A radial fill without a sprite fans out a white texture in the image's colour.
  Texture* tex = sprite && sprite->GetTexture() ? sprite->GetTexture().get() : Texture::White().get();
  const Uv uv = sprite && sprite->GetTexture() ? SpriteUv(*sprite) : Uv{0, 1, 1, 0};

  switch (type) {
    case Type::Simple: {
      // Fits the sprite into the rect and shares out the spare room by pivot: a 2:1 sprite in
      // 100x100 becomes 50 high, and pivot 0.5 raises it by 25.
      if (preserveAspect && sprite->PixelRect().height > 0 && r.height > 0) {
        const float spriteRatio = sprite->PixelRect().width / sprite->PixelRect().height;
        const float rectRatio = r.width / r.height;
        const Vec2 pivot = Node()->Rect().pivot;
        if (spriteRatio > rectRatio) {
          const float h = r.width / spriteRatio;
          r.y += (r.height - h) * pivot.y;
          r.height = h;
        } else {
          const float w = r.height * spriteRatio;
          r.x += (r.width - w) * pivot.x;
          r.width = w;
        }
      }
      AddRegion(ctx, tex, r, uv, color);
      return;
    }
    case Type::Sliced: {
      const SpriteBorder& b = sprite->Border();
      if (b.IsZero()) {
        AddRegion(ctx, tex, r, uv, color);
        return;
      }
      // Sprite pixels per layout unit: at 200 pixels per unit and multiplier 1 it is 2, so a 20
      // pixel border is drawn 10 units wide. The lower bound keeps a zero multiplier from dividing
      // by zero.
      const float unit = sprite->PixelsPerUnit() / 100.0f * std::max(pixelsPerUnitMultiplier, 0.0001f);
      float L = b.left / unit, R = b.right / unit, B = b.bottom / unit, T = b.top / unit;
      // Borders wider than the rect shrink in proportion.
      if (L + R > r.width && L + R > 0) {
        // Borders of 30 and 50 in a width of 40 get k 0.5 and become 15 and 25, leaving no middle
        // column.
        const float k = r.width / (L + R);
        L *= k;
        R *= k;
      }
      if (B + T > r.height && B + T > 0) {
        const float k = r.height / (B + T);
        B *= k;
        T *= k;
      }
      const float tw = static_cast<float>(tex->Width()), th = static_cast<float>(tex->Height());
      const float xs[4] = {r.xMin(), r.xMin() + L, r.xMax() - R, r.xMax()};
      const float ys[4] = {r.yMin(), r.yMin() + B, r.yMax() - T, r.yMax()};
      // The uv cuts use the unscaled border pixels, so a shrunken border still shows all of its
      // artwork.
      const float us[4] = {uv.u0, uv.u0 + b.left / tw, uv.u1 - b.right / tw, uv.u1};
      const float vs[4] = {uv.vBottom, uv.vBottom - b.bottom / th, uv.vTop + b.top / th, uv.vTop};
      for (int iy = 0; iy < 3; ++iy)
        for (int ix = 0; ix < 3; ++ix) {
          if (!fillCenter && ix == 1 && iy == 1) continue;
          AddRegion(ctx, tex, engine::Rect::MinMax(xs[ix], ys[iy], xs[ix + 1], ys[iy + 1]),
                    Uv{us[ix], vs[iy], us[ix + 1], vs[iy + 1]}, color);
        }
      return;
    }
    case Type::Filled: {
      const float f = std::clamp(fillAmount, 0.0f, 1.0f);
      if (f <= 0) return;
      Uv u = uv;
      if (fillMethod == FillMethod::Horizontal) {
        const float du = (uv.u1 - uv.u0) * f;
        if (fillOrigin == 1) {
          r.x = r.xMax() - r.width * f;
          // The uv range is cut at the same end as the rect: u 0 to 0.5 at amount 0.25 leaves
          // 0.375 to 0.5.
          u.u0 = uv.u1 - du;
        } else {
          u.u1 = uv.u0 + du;
        }
        r.width *= f;
        AddRegion(ctx, tex, r, u, color);
      } else if (fillMethod == FillMethod::Vertical) {
        // Negative, since v falls towards the top: from 1 to 0 at amount 0.25 it is -0.25, so a
        // bottom fill ends at v 0.75 and a top fill starts at v 0.25.
        const float dv = (uv.vTop - uv.vBottom) * f;
        if (fillOrigin == 1) {
          r.y = r.yMax() - r.height * f;
          u.vBottom = uv.vTop - dv;
        } else {
          u.vTop = uv.vBottom + dv;
        }
        r.height *= f;
        AddRegion(ctx, tex, r, u, color);
      } else {
        // A full circle covers the whole rect, so one quad replaces the wedges.
        if (f >= 1) {
          AddRegion(ctx, tex, r, uv, color);
          return;
        }
        // Radial: triangles fanning from the centre, from the origin's edge midpoint, clockwise or not.
        static constexpr float kStart[4] = {-90, 0, 90, 180};  // bottom, right, top, left (degrees)
        const Vec2 c = r.center();
        const float start = kStart[std::clamp(fillOrigin, 0, 3)];
        // Angles grow counter-clockwise with y up, so a clockwise fill sweeps through negative
        // degrees.
        const float sweep = 360.0f * f * (fillClockwise ? -1.0f : 1.0f);
        // No wedge spans more than 15 degrees: amount 0.25 sweeps 90 degrees in 6 steps, and a
        // tiny amount still gets one.
        const int steps = std::max(1, static_cast<int>(std::ceil(std::fabs(sweep) / 15.0f)));
        auto edgePoint = [&](float deg) {
          // Where the ray from the centre at this angle meets the rect's border.
          const float rad = deg * 3.14159265f / 180.0f;
          const float dx = std::cos(rad), dy = std::sin(rad);
          const float hx = r.width * 0.5f, hy = r.height * 0.5f;
          // The smaller distance is the side the ray reaches first. A ray parallel to a side never
          // meets it, so the huge value leaves the choice to the other axis: in a 100x60 rect, 0
          // degrees gives 50.
          const float tx = std::fabs(dx) > 1e-6f ? hx / std::fabs(dx) : 1e30f;
          const float ty = std::fabs(dy) > 1e-6f ? hy / std::fabs(dy) : 1e30f;
          const float t = std::min(tx, ty);
          return Vec2{c.x + dx * t, c.y + dy * t};
        };
        for (int i = 0; i < steps; ++i) {
          const Vec2 a = edgePoint(start + sweep * i / steps);
          // The end angle uses the same formula as the next wedge's start, so neighbours meet
          // without a gap.
          const Vec2 b = edgePoint(start + sweep * (i + 1) / steps);
          AddTriangle(ctx, tex, c, a, b, r, uv, color);
        }
      }
      return;
    }
  }
}

}  // namespace engine
