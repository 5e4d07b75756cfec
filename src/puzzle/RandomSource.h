#pragma once
// Where the hint rule gets its random picks. The game uses a seeded engine; tests pass a fixed
// sequence so a hint fills cells they can name.
#include <cstdint>
#include <random>
#include <vector>

namespace game {

class IRandomSource {
 public:
  virtual ~IRandomSource() = default;
  // A uniformly drawn integer in [minInclusive, maxExclusive). Callers guarantee min < max.
  virtual int Range(int minInclusive, int maxExclusive) = 0;
};

class StdRandomSource final : public IRandomSource {
 public:
  StdRandomSource() : _engine(std::random_device{}()) {}
  explicit StdRandomSource(std::uint32_t seed) : _engine(seed) {}

  int Range(int minInclusive, int maxExclusive) override {
    std::uniform_int_distribution<int> pick(minInclusive, maxExclusive - 1);
    return pick(_engine);
  }

 private:
  std::mt19937 _engine;
};

// Replays the given values in order, wrapping around; each value is reduced into the asked range,
// so a test can write 0 for "the first candidate" whatever the count is.
class SequenceRandomSource final : public IRandomSource {
 public:
  explicit SequenceRandomSource(std::vector<int> values) : _values(std::move(values)) {}

  int Range(int minInclusive, int maxExclusive) override {
    ++_calls;
    const int span = maxExclusive - minInclusive;
    if (_values.empty() || span <= 0) return minInclusive;
    const int v = _values[_next++ % _values.size()];
    return minInclusive + ((v % span) + span) % span;
  }

  int Calls() const { return _calls; }

 private:
  std::vector<int> _values;
  std::size_t _next = 0;
  int _calls = 0;
};

}  // namespace game
