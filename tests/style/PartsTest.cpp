/*
 * Checks that handles kept in a component follow along when its node tree is cloned. Instantiate
 * copies the tree and calls OnCloned on the copied component, where RemapParts replaces each
 * handle by its counterpart in the copy, or by null if it has none. MissingParts gives the
 * positions of handles that are null or lie outside the given root.
 */
#include "style/Parts.h"

#include <gtest/gtest.h>

#include <tuple>

#include "base/Log.h"
#include "engine/Application.h"
#include "engine/Image.h"
#include "engine/Node.h"

namespace game {
namespace {

// A component with handles to its children and, by mistake, one to a node outside its tree.
class Holder : public engine::Component {
 public:
  struct Parts {
    engine::Node* child = nullptr;
    engine::Image* image = nullptr;
    engine::Node* outside = nullptr;
    // The order here sets the positions MissingParts reports: child 0, image 1, outside 2.
    auto Tie() { return std::tie(child, image, outside); }
  };
  explicit Holder(const Parts& parts) : parts(parts) {}
  // Copies the handles as they are, so a clone points at the original's nodes until OnCloned
  // remaps them.
  Holder(const Holder&) = default;
  void OnCloned(const engine::CloneMap& map) override { style::RemapParts(parts, map); }
  Parts parts;
};

TEST(PartsTest, ACopyPointsIntoItselfAndAHandleOutsideTheTreeBecomesNull) {
  base::Log::SetStderr(false);
  engine::HeadlessApp app(100, 100);
  app.Start();
  auto* elsewhere = engine::Node::Create("elsewhere");
  auto* root = engine::Node::Create("root");
  auto* child = engine::Node::Create("child", root);
  auto* image = engine::Node::Create("img", child)->AddComponent<engine::Image>();
  auto* holder = root->AddComponent<Holder>(Holder::Parts{child, image, elsewhere});
  // The outside handle is not under root.
  EXPECT_EQ(style::MissingParts(holder->parts, root), (std::vector<std::size_t>{2}));

  engine::Node* copy = engine::Instantiate(*root, nullptr);
  auto* clone = copy->GetComponent<Holder>();
  ASSERT_NE(clone, nullptr);
  EXPECT_EQ(clone->parts.child, copy->Find("child"));
  EXPECT_EQ(clone->parts.image, copy->Find("child/img")->GetComponent<engine::Image>());
  EXPECT_EQ(clone->parts.outside, nullptr);
  // Position 2 again, but now because the handle is null.
  EXPECT_EQ(style::MissingParts(clone->parts, copy), (std::vector<std::size_t>{2}));
  // The original keeps its own.
  EXPECT_EQ(holder->parts.child, child);

  Holder::Parts empty;
  EXPECT_EQ(style::MissingParts(empty, root), (std::vector<std::size_t>{0, 1, 2}));
  engine::DestroyImmediate(copy);
  engine::DestroyImmediate(root);
  engine::DestroyImmediate(elsewhere);
}

}  // namespace
}  // namespace game
