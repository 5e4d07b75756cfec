#pragma once
// The offscreen window: the game's own software rasteriser drawing into memory.
#include <cstdint>
#include <memory>

#include "platform/Window.h"

namespace platform::headless {
std::unique_ptr<Window> CreateHeadlessWindow(int width, int height);

// A headless window's frame as drawn so far: RGBA32 rows, top first. Empty for any other window.
struct FrameRows {
  const std::uint8_t* pixels = nullptr;
  int pitch = 0, width = 0, height = 0;
};
FrameRows HeadlessFrameRows(Window& window);
}  // namespace platform::headless
