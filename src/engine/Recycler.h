#pragma once
// Free lists for the scene graph's small blocks: nodes, components and their child and component
// lists. A level opened again builds about a thousand cells; with these it reuses the blocks the last
// board let go of instead of asking the heap for each one.
//
//   class Node { static void* operator new(std::size_t n) { return recycle::Allocate(n); } ... };
//   std::vector<std::unique_ptr<Node>, recycle::Allocator<std::unique_ptr<Node>>> children;
#include <cstddef>
#include <memory>
#include <vector>

namespace engine::recycle {

// Blocks up to kLargest bytes come from per-size free lists (rounded up to 16 bytes); larger ones
// from the heap. At most kKeepBytes of free blocks are kept; beyond that they go back to the heap.
inline constexpr std::size_t kLargest = 1024;
inline constexpr std::size_t kKeepBytes = 8u << 20;

void* Allocate(std::size_t bytes);
void Free(void* block, std::size_t bytes) noexcept;
// Bytes held in the free lists now.
std::size_t KeptBytes();
// Hands every kept block back to the heap.
void ReleaseKept();

template <class T>
struct Allocator {
  using value_type = T;
  Allocator() = default;
  template <class U>
  Allocator(const Allocator<U>&) noexcept {}  // NOLINT: converting, as allocators are
  // T is often a pointer: its size is what is meant.
  T* allocate(std::size_t n) { return static_cast<T*>(Allocate(n * sizeof(T))); }  // NOLINT(bugprone-sizeof-expression)
  void deallocate(T* p, std::size_t n) noexcept { Free(p, n * sizeof(T)); }        // NOLINT(bugprone-sizeof-expression)
  template <class U>
  bool operator==(const Allocator<U>&) const noexcept {
    return true;
  }
};

}  // namespace engine::recycle

namespace engine {
class Node;
class Component;
// The scene graph's lists: a node's children, a scene's roots, a node's components.
using NodeList = std::vector<std::unique_ptr<Node>, recycle::Allocator<std::unique_ptr<Node>>>;
using ComponentList = std::vector<std::unique_ptr<Component>, recycle::Allocator<std::unique_ptr<Component>>>;
}  // namespace engine
