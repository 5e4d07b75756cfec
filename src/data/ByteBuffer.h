#pragma once
// A growable byte array: `bytes` is the storage (its size the capacity), `count` the bytes in use.
#include <cstddef>
#include <cstdint>
#include <vector>

namespace game {

class ByteBuffer {
 public:
  explicit ByteBuffer(std::size_t capacity = 0) : bytes(capacity) {}

  // Doubles the capacity until it holds `size` bytes; a buffer of capacity 0 grows straight to `size`.
  void ResizeIfNeeded(std::size_t size);
  // Zeroes the storage; `count` stays.
  void Clear();

  std::vector<std::uint8_t> bytes;
  std::size_t count = 0;
};

}  // namespace game
