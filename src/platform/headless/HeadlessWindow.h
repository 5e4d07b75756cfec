/*
 * Offers a factory that returns the offscreen window as a plain Window.
 */
#pragma once
#include <memory>

#include "platform/Window.h"

namespace platform::headless {
std::unique_ptr<Window> CreateHeadlessWindow(int width, int height);
}
