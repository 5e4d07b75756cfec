/*
 * Grows the storage by doubling and zeroes it on request.
 */
#include "data/ByteBuffer.h"

#include <algorithm>

namespace game {

void ByteBuffer::ResizeIfNeeded(std::size_t size) {
  std::size_t capacity = bytes.size();
  if (capacity >= size) return;
  // Doubling 0 would never end. From 16, a request for 50 gives 64.
  if (capacity == 0) capacity = size;
  while (capacity < size) capacity *= 2;
  bytes.resize(capacity);
}

void ByteBuffer::Clear() { std::fill(bytes.begin(), bytes.end(), std::uint8_t{0}); }

}  // namespace game
