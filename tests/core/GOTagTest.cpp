/*
 * Follows one tag through lookup, takeover by a second node and that node's destruction.
 */
#include "core/GOTag.h"

#include <gtest/gtest.h>

#include <memory>

#include "engine/Application.h"
#include "engine/Node.h"

namespace core {
namespace {

TEST(GOTag, TaggedNodeIsFoundByNameUntilItDiesOrIsReplaced) {
  engine::HeadlessApp app(360, 640);
  app.Start();
  GOTagManager::Clear();

  engine::Node* board = engine::Node::Create("Board");
  board->AddComponent<GOTag>("board");
  EXPECT_EQ(GOTagManager::Get("board"), board);
  EXPECT_EQ(GOTagManager::Get("missing"), nullptr);

  engine::Node* other = engine::Node::Create("Board2");
  other->AddComponent<GOTag>("board");
  EXPECT_EQ(GOTagManager::Get("board"), other);

  engine::Destroy(other);
  app.Step();
  // The first node still exists, but the second tag replaced its entry, so the lookup does not
  // fall back to it.
  EXPECT_EQ(GOTagManager::Get("board"), nullptr);
  GOTagManager::Clear();
}

}  // namespace
}  // namespace core
