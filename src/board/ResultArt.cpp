#include "board/ResultArt.h"

#include <algorithm>
#include <cmath>
#include <system_error>
#include <thread>
#include <vector>

#include "platform/Threads.h"

namespace game::result_art {
namespace {

// A white texture whose alpha is coverage(u, v), u and v in 0..1 from the bottom-left, averaged
// over 4 × 4 samples per pixel for smooth edges. Every pixel is its own, so bands of rows made on
// several threads give the same texture; the game screen's icons are made as a level opens.
template <class Coverage>
std::shared_ptr<engine::Sprite> Generate(int w, int h, const char* name, engine::SpriteBorder border,
                                         const Coverage& coverage) {
  std::vector<std::uint8_t> rgba(static_cast<std::size_t>(w) * h * 4);
  auto rows = [&](int y0, int y1) {
    for (int y = y0; y < y1; ++y) {
      for (int x = 0; x < w; ++x) {
        float sum = 0;
        for (int sy = 0; sy < 4; ++sy)
          for (int sx = 0; sx < 4; ++sx)
            sum += std::clamp(coverage((x + (sx + 0.5f) / 4) / w, 1 - (y + (sy + 0.5f) / 4) / h), 0.0f, 1.0f);
        std::uint8_t* p = &rgba[(static_cast<std::size_t>(y) * w + x) * 4];
        p[0] = p[1] = p[2] = 255;
        p[3] = static_cast<std::uint8_t>(std::lround(sum / 16 * 255));
      }
    }
  };
  const int bands =
      platform::HasThreads() ? static_cast<int>(std::clamp(std::thread::hardware_concurrency(), 1u, 4u)) : 1;
  std::vector<std::thread> workers;
  workers.reserve(static_cast<std::size_t>(bands));
  for (int i = 1; i < bands; ++i) {
    const int y0 = h * i / bands, y1 = h * (i + 1) / bands;
    try {
      workers.emplace_back(rows, y0, y1);
    } catch (const std::system_error&) {
      rows(y0, y1);  // no thread to be had: made here
    }
  }
  rows(0, h / bands);
  for (std::thread& t : workers) t.join();
  return engine::Sprite::Create(engine::Texture::FromRgba(w, h, rgba.data(), name), border, name);
}

// Eases from 0 at e0 to 1 at e1, with 0.5 halfway. The two edges must differ, or the division
// breaks down.
float SmoothStep(float e0, float e1, float x) {
  const float t = std::clamp((x - e0) / (e1 - e0), 0.0f, 1.0f);
  return t * t * (3 - 2 * t);
}

// Distance from p to the segment ab.
float SegmentDistance(float px, float py, float ax, float ay, float bx, float by) {
  // The projection onto ab is clamped to 0..1, so points beyond an end measure to that end, which
  // rounds the stroke caps. The points a and b must differ, as the squared length is the divisor.
  const float dx = bx - ax, dy = by - ay;
  const float t = std::clamp(((px - ax) * dx + (py - ay) * dy) / (dx * dx + dy * dy), 0.0f, 1.0f);
  return std::hypot(px - ax - t * dx, py - ay - t * dy);
}

}  // namespace

std::shared_ptr<engine::Sprite> Disc() {
  static const auto sprite = Generate(kDiscSize, kDiscSize, "result_disc",
                                      {kDiscBorder, kDiscBorder, kDiscBorder, kDiscBorder}, [](float u, float v) {
                                        // Coverage is 63.5 - d, so the edge lies at a radius of 63
                                        // pixels and one pixel stays clear inside the 128-pixel
                                        // texture.
                                        const float d = std::hypot(u - 0.5f, v - 0.5f) * kDiscSize;
                                        return kDiscSize / 2.0f - 1 - d + 0.5f;
                                      });
  return sprite;
}

std::shared_ptr<engine::Sprite> Rays() {
  static const auto sprite = Generate(256, 256, "result_rays", {}, [](float u, float v) {
    const float x = u - 0.5f, y = v - 0.5f;
    const float r = std::hypot(x, y) * 2;  // 0 centre, 1 edge
    if (r >= 1) return 0.0f;
    // Twelve soft-edged rays over a faint glow, both fading out towards the rim.
    const float ray = SmoothStep(0.55f, 0.95f, std::cos(std::atan2(y, x) * 12));
    const float fade = 1 - SmoothStep(0.15f, 1.0f, r);
    return fade * (0.25f + 0.75f * ray);
  });
  return sprite;
}

std::shared_ptr<engine::Sprite> Streak() {
  static const auto sprite = Generate(256, 64, "result_streak", {}, [](float u, float v) {
    const float x = u * 256, y = (v - 0.5f) * 64;
    const float headX = 224, headR = 20;
    const float head = headR - std::hypot(x - headX, y) + 0.5f;
    // The tail narrows and fades from the head to the left edge.
    const float along = std::clamp(x / headX, 0.0f, 1.0f);
    // Half the tail's width grows from 3 pixels at the left edge to 18 at the head's centre, just
    // inside the head's radius of 20, so the head covers the joint.
    const float halfWidth = headR * (0.15f + 0.75f * along);
    const float tail = (halfWidth - std::abs(y)) * along * along;
    // The cap of along squared dims the tail's core as well as its edges: halfway to the head it
    // reaches at most 0.25.
    return std::max(head, std::min(tail, along * along));
  });
  return sprite;
}

std::shared_ptr<engine::Sprite> NextIcon() {
  static const auto sprite = Generate(128, 128, "result_icon_next", {}, [](float u, float v) {
    const float x = u * 128, y = v * 128;
    // A thick chevron with a shaft: an arrow to the right.
    const float stroke = 9;
    const float d = std::min({SegmentDistance(x, y, 26, 64, 98, 64), SegmentDistance(x, y, 98, 64, 68, 94),
                              SegmentDistance(x, y, 98, 64, 68, 34)});
    // The stroke is a half width, so the lines are 18 pixels thick. Taking the smallest of the
    // three distances joins them into one shape without darker overlaps.
    return stroke - d + 0.5f;
  });
  return sprite;
}

std::shared_ptr<engine::Sprite> ListIcon() {
  static const auto sprite = Generate(128, 128, "result_icon_list", {}, [](float u, float v) {
    const float x = u * 128, y = v * 128;
    float best = -1e9f;
    for (float row : {34.0f, 64.0f, 94.0f}) {
      best = std::max(best, 8 - std::hypot(x - 24, y - row) + 0.5f);               // bullet
      best = std::max(best, 7 - SegmentDistance(x, y, 48, row, 106, row) + 0.5f);  // line
    }
    return best;
  });
  return sprite;
}

namespace {
// The arc's upper half round (64, 70) with radius 32, its left end bent into an arrow head.
float HookedArrow(float x, float y) {
  const float stroke = 8;
  const float dx = x - 64, dy = y - 70;
  float d = 1e9f;
  if (dy <= 0) d = std::abs(std::hypot(dx, dy) - 32);
  d = std::min({d, SegmentDistance(x, y, 96, 70, 96, 92), SegmentDistance(x, y, 32, 70, 14, 52),
                SegmentDistance(x, y, 32, 70, 50, 52)});
  return stroke - d + 0.5f;
}
}  // namespace

std::shared_ptr<engine::Sprite> UndoIcon() {
  static const auto sprite =
      Generate(128, 128, "icon_undo", {}, [](float u, float v) { return HookedArrow(u * 128, (1 - v) * 128); });
  return sprite;
}

std::shared_ptr<engine::Sprite> RedoIcon() {
  static const auto sprite =
      Generate(128, 128, "icon_redo", {}, [](float u, float v) { return HookedArrow((1 - u) * 128, (1 - v) * 128); });
  return sprite;
}

}  // namespace game::result_art
