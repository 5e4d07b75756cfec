#pragma once
// A list used as a stack: index 0 is the bottom, the last element the top, and any element can be
// peeked by its distance from the top (the popup stack).
#include <cstddef>
#include <initializer_list>
#include <optional>
#include <utility>
#include <vector>

namespace core {

template <class T>
class ListStack : public std::vector<T> {
 public:
  using std::vector<T>::vector;

  void Push(T value) { this->push_back(std::move(value)); }

  template <class Range>
  requires requires(const Range& r) {
    r.begin();
    r.end();
  }
  void Push(const Range& values) {
    for (const auto& v : values) this->push_back(v);
  }
  void Push(std::initializer_list<T> values) {
    for (const auto& v : values) this->push_back(v);
  }

  std::optional<T> Pop() {
    if (this->empty()) return std::nullopt;
    std::optional<T> top(std::move(this->back()));
    this->pop_back();
    return top;
  }

  // Pops until `index` elements remain; the popped ones come back former top first.
  std::vector<T> PopTo(std::ptrdiff_t index) {
    std::vector<T> popped;
    if (index < 0) index = 0;
    while (static_cast<std::ptrdiff_t>(this->size()) > index) popped.push_back(*Pop());
    return popped;
  }

  // The element `index` places below the top (0 = top), or nothing when out of range.
  std::optional<T> Peek(std::ptrdiff_t index = 0) const {
    const auto count = static_cast<std::ptrdiff_t>(this->size());
    if (index < 0 || index >= count) return std::nullopt;
    return (*this)[static_cast<std::size_t>(count - 1 - index)];
  }

  bool TryPeek(T& value) const {
    auto top = Peek(0);
    if (!top) return false;
    value = std::move(*top);
    return true;
  }
};

}  // namespace core
