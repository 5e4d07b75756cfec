#pragma once
// One row of the hint table: on boards of `size` (the larger side) one hint fills `fill` cells.
#include <cstddef>
#include <cstdint>
#include <functional>

#include "records/JsonSchema.h"

namespace game {

struct HintConfig {
  std::int32_t size = 0;
  std::int32_t fill = 0;

  friend bool operator==(const HintConfig&, const HintConfig&) = default;

  static const ObjectSchema<HintConfig>& JsonSchema() {
    static const ObjectSchema<HintConfig> schema{
        JsonField("size", &HintConfig::size),
        JsonField("fill", &HintConfig::fill),
    };
    return schema;
  }
};

}  // namespace game

template <>
struct std::hash<game::HintConfig> {
  std::size_t operator()(const game::HintConfig& c) const noexcept { return static_cast<std::size_t>(c.size ^ c.fill); }
};
