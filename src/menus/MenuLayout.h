#pragma once
// Building blocks the menu's screens share: a clipped vertical scrolling area that works inside the
// swipe pages, and small node helpers.
#include <string>

#include "engine/Math.h"

namespace engine {
class Image;
class Node;
}  // namespace engine

namespace game {

class NestedChildScrollRect;

namespace MenuLayout {

struct ScrollArea {
  engine::Node* root = nullptr;  // stretched over its parent, clips its content
  NestedChildScrollRect* scroll = nullptr;
  engine::Node* content = nullptr;  // hangs from the top, full width
};

ScrollArea BuildScrollArea(engine::Node* parent, const std::string& name);

// A child node of that size at that position (anchored at the parent's centre).
engine::Node* Child(engine::Node* parent, const std::string& name, engine::Vec2 size, engine::Vec2 pos = {0, 0});
// An image that takes no touches; sprite from assets/menu (none: a plain tinted rectangle).
engine::Image* Decor(engine::Node* parent, const std::string& name, const char* art, engine::Vec2 size,
                     engine::Vec2 pos, engine::Color color);
void Stretch(engine::Node* node);

}  // namespace MenuLayout
}  // namespace game
