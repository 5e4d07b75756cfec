/*
 * Creates and places the nodes the menu screens are made of, taking sprites from MenuArt and
 * leaving the tree under the parent that was passed in.
 */
#include "menus/MenuLayout.h"

#include "engine/Image.h"
#include "engine/Node.h"
#include "engine/RectMask.h"
#include "menus/MenuArt.h"
#include "menus/NestedChildScrollRect.h"

namespace game::MenuLayout {

void Stretch(engine::Node* node) { node->Rect().Stretch(); }

engine::Node* Child(engine::Node* parent, const std::string& name, engine::Vec2 size, engine::Vec2 pos) {
  auto* n = engine::Node::Create(name, parent);
  n->Rect().sizeDelta = size;
  n->Rect().anchoredPosition = pos;
  return n;
}

engine::Image* Decor(engine::Node* parent, const std::string& name, const char* art, engine::Vec2 size,
                     engine::Vec2 pos, engine::Color color) {
  // With no art, or with art whose file is missing, the image has a null sprite and shows its
  // colour alone. Borders are read from the loaded sprite, so panels become sliced without the
  // caller asking.
  auto* img = Child(parent, name, size, pos)->AddComponent<engine::Image>(art ? MenuArt::Get(art) : nullptr, color);
  img->raycastTarget = false;
  if (img->sprite && !img->sprite->Border().IsZero()) img->type = engine::Image::Type::Sliced;
  return img;
}

ScrollArea BuildScrollArea(engine::Node* parent, const std::string& name) {
  ScrollArea a;
  a.root = engine::Node::Create(name, parent);
  Stretch(a.root);
  a.root->AddComponent<engine::RectMask>();
  // A clear graphic over the whole area so drags between tiles still reach the list.
  auto* hit = a.root->AddComponent<engine::Image>(nullptr, engine::Color{1, 1, 1, 0});
  hit->raycastTarget = true;
  a.content = engine::Node::Create("content", a.root);
  // Anchored to both top corners with a zero width delta, the content is as wide as the root; the
  // top pivot makes added height grow downwards.
  a.content->Rect().anchorMin = {0, 1};
  a.content->Rect().anchorMax = {1, 1};
  a.content->Rect().pivot = {0.5f, 1};
  a.content->Rect().sizeDelta = {0, 0};
  a.scroll = a.root->AddComponent<NestedChildScrollRect>();
  a.scroll->content = a.content;
  a.scroll->horizontal = false;
  a.scroll->vertical = true;
  return a;
}

}  // namespace game::MenuLayout
