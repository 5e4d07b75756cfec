/*
 * Checks that freed blocks are kept by size class and handed out again, that the amount kept has a
 * limit, and that node trees draw on it. The kept-bytes counter is global to the process, so tests
 * compare against a reading taken beforehand or empty the store first.
 */
#include "engine/Recycler.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "engine/Node.h"

namespace engine {
namespace {

#if defined(__SANITIZE_ADDRESS__)
constexpr bool kRecycles = false;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
// The query needs its own nested #if, because a preprocessor without __has_feature could not parse
// the call in the outer condition.
constexpr bool kRecycles = false;
#else
constexpr bool kRecycles = true;
#endif
#else
constexpr bool kRecycles = true;
#endif

TEST(RecyclerTest, FreedBlocksComeBackForTheSameSizeClassOnly) {
  if (!kRecycles) GTEST_SKIP() << "the sanitizer build hands every block back to the heap";
  void* a = recycle::Allocate(40);
  // Read after allocating, since the allocation may itself take a kept block and lower the count.
  const std::size_t kept = recycle::KeptBytes();
  recycle::Free(a, 40);
  EXPECT_EQ(recycle::KeptBytes(), kept + 48);  // rounded up to its class
  EXPECT_EQ(recycle::Allocate(33), a) << "33 and 40 bytes share the 48-byte class";
  recycle::Free(a, 48);
  void* other = recycle::Allocate(64);
  EXPECT_NE(other, a);
  recycle::Free(other, 64);
  // Large blocks are the heap's; nothing is kept for them.
  const std::size_t before = recycle::KeptBytes();
  recycle::Free(recycle::Allocate(recycle::kLargest + 1), recycle::kLargest + 1);
  EXPECT_EQ(recycle::KeptBytes(), before);
}

TEST(RecyclerTest, WhatIsKeptIsBounded) {
  std::vector<void*> blocks;
  for (std::size_t bytes = 0; bytes < recycle::kKeepBytes + (1u << 20); bytes += 1024)
    blocks.push_back(recycle::Allocate(1024));
  // Freeing starts only once all blocks are out. Freed one by one, the same block could be reused
  // and the limit never reached.
  for (void* b : blocks) recycle::Free(b, 1024);
  EXPECT_LE(recycle::KeptBytes(), recycle::kKeepBytes);
  recycle::ReleaseKept();
  EXPECT_EQ(recycle::KeptBytes(), 0u);
}

// Nodes, their components and their child lists go back to the free lists when a tree is torn down.
TEST(RecyclerTest, ATornDownTreeLeavesItsBlocksForTheNext) {
  if (!kRecycles) GTEST_SKIP() << "the sanitizer build hands every block back to the heap";
  recycle::ReleaseKept();
  ASSERT_EQ(recycle::KeptBytes(), 0u);
  auto root = Node::CreateDetached("Board");
  for (int i = 0; i < 50; ++i) Node::Create("Cell", root.get())->AddComponent<Component>();
  const std::size_t before = recycle::KeptBytes();
  root.reset();
  // A lower bound, as rounding up to size classes and the child lists can add more.
  EXPECT_GE(recycle::KeptBytes(), before + 50 * (sizeof(Node) + sizeof(Component)));
  const std::size_t freed = recycle::KeptBytes();
  root = Node::CreateDetached("Board");
  for (int i = 0; i < 50; ++i) Node::Create("Cell", root.get())->AddComponent<Component>();
  EXPECT_LE(recycle::KeptBytes(), freed - 50 * (sizeof(Node) + sizeof(Component))) << "built from the kept blocks";
}

}  // namespace
}  // namespace engine
