/*
 * Keeps freed small blocks in one linked list per 16-byte size class, so that Allocate can pop
 * what Free pushed. Blocks carry no size, so Free must get the same byte count as Allocate to find
 * the right list. One mutex guards the lists and the count of kept bytes.
 */
#include "engine/Recycler.h"

#include <array>
#include <mutex>
#include <new>

namespace engine::recycle {
namespace {

constexpr std::size_t kStep = 16;
constexpr std::size_t kClasses = kLargest / kStep;

// The link lives inside the freed block itself, which the 16-byte minimum has room for.
struct FreeBlock {
  FreeBlock* next;
};

struct Lists {
  std::mutex mutex;  // components may die on a loader's thread
  std::array<FreeBlock*, kClasses> heads{};
  std::size_t kept = 0;
};

Lists& Shared() {
  // Never destroyed: blocks may be freed by static destructors after this unit's would have run.
  static Lists* lists = new Lists;
  return *lists;
}

// 1 to 16 bytes give class 0, 17 gives 1 and 1024 gives 63. Zero would wrap round, so callers
// raise it to 1 first.
std::size_t ClassOf(std::size_t bytes) { return (bytes + kStep - 1) / kStep - 1; }

// Under AddressSanitizer every block goes back to the heap, so a use after free is still caught.
#if defined(__SANITIZE_ADDRESS__)
constexpr bool kRecycle = false;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr bool kRecycle = false;
#else
constexpr bool kRecycle = true;
#endif
#else
constexpr bool kRecycle = true;
#endif

}  // namespace

void* Allocate(std::size_t bytes) {
  if (bytes == 0) bytes = 1;
  if (!kRecycle || bytes > kLargest) return ::operator new(bytes);
  const std::size_t c = ClassOf(bytes);
  Lists& lists = Shared();
  {
    std::lock_guard lock(lists.mutex);
    if (FreeBlock* block = lists.heads[c]) {
      lists.heads[c] = block->next;
      lists.kept -= (c + 1) * kStep;
      return block;
    }
  }
  // The full class size is requested, so the block can later serve any size of its class.
  return ::operator new((c + 1) * kStep);
}

void Free(void* block, std::size_t bytes) noexcept {
  if (!block) return;
  // Must mirror Allocate, or the block would be looked up under another class.
  if (bytes == 0) bytes = 1;
  if (!kRecycle || bytes > kLargest) {
    ::operator delete(block);
    return;
  }
  const std::size_t c = ClassOf(bytes);
  Lists& lists = Shared();
  {
    std::lock_guard lock(lists.mutex);
    if (lists.kept + (c + 1) * kStep <= kKeepBytes) {
      auto* free = static_cast<FreeBlock*>(block);
      free->next = lists.heads[c];
      lists.heads[c] = free;
      lists.kept += (c + 1) * kStep;
      return;
    }
  }
  ::operator delete(block);
}

std::size_t KeptBytes() {
  Lists& lists = Shared();
  std::lock_guard lock(lists.mutex);
  return lists.kept;
}

void ReleaseKept() {
  Lists& lists = Shared();
  std::lock_guard lock(lists.mutex);
  for (FreeBlock*& head : lists.heads) {
    while (FreeBlock* block = head) {
      head = block->next;
      ::operator delete(block);
    }
  }
  lists.kept = 0;
}

}  // namespace engine::recycle
