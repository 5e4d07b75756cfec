// Every popup the game registers hands its builder's parts to its component, and a copy of the
// template (what the popup system shows) holds handles into its own nodes, not the template's.
#include <gtest/gtest.h>

#include <string>
#include <typeinfo>

#include "base/Log.h"
#include "base/TypeName.h"
#include "engine/Application.h"
#include "engine/Node.h"
#include "popups/Popup.h"
#include "scenes/GamePopups.h"

namespace game {
namespace {

Popup* PopupOfType(const engine::Node* node, const std::type_info& type) {
  for (const auto& c : node->Components())
    if (typeid(*c) == type) return dynamic_cast<Popup*>(c.get());
  return nullptr;
}

std::string Positions(const std::vector<std::size_t>& missing) {
  std::string out;
  for (std::size_t i : missing) out += (out.empty() ? "" : ", ") + std::to_string(i);
  return out;
}

TEST(GamePopupPartsTest, EveryTemplateAndItsCopiesHoldTheirOwnParts) {
  base::Log::SetStderr(false);
  engine::HeadlessApp app(540, 960);
  app.Start();
  auto* holder = engine::Node::Create("templates");
  auto* shown = engine::Node::Create("shown");
  const auto builders = GamePopups();
  ASSERT_FALSE(builders.empty());
  for (const auto& build : builders) {
    Popup* popup = build(holder);
    ASSERT_NE(popup, nullptr);
    const std::string name = base::DemangledTypeName(typeid(*popup));
    EXPECT_EQ(Positions(popup->MissingParts()), "") << name << " template";
    for (int copy = 0; copy < 2; ++copy) {
      engine::Node* node = engine::Instantiate(*popup->Node(), shown);
      Popup* clone = PopupOfType(node, typeid(*popup));
      ASSERT_NE(clone, nullptr) << name;
      EXPECT_EQ(Positions(clone->MissingParts()), "") << name << " copy " << copy;
    }
    // Still intact after being copied.
    EXPECT_EQ(Positions(popup->MissingParts()), "") << name << " template after copies";
  }
  engine::DestroyImmediate(shown);
  engine::DestroyImmediate(holder);
}

}  // namespace
}  // namespace game
