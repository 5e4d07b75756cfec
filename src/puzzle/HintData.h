#pragma once
#include <cstdint>

namespace game {

// One clue number: a run of coloured cells along a row (startIndex = column) or a column
// (startIndex = row).
struct HintData {
  std::int32_t startIndex = 0;
  std::int32_t length = 0;
  friend bool operator==(const HintData&, const HintData&) = default;
};

}  // namespace game
