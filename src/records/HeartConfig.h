#pragma once
// One row of a heart table: boards of `size` (the larger side) get `heart` hearts.
#include <cstddef>
#include <cstdint>
#include <functional>

#include "records/JsonSchema.h"

namespace game {

struct HeartConfig {
  std::int32_t size = 0;
  std::int32_t heart = 0;

  friend bool operator==(const HeartConfig&, const HeartConfig&) = default;

  static const ObjectSchema<HeartConfig>& JsonSchema() {
    static const ObjectSchema<HeartConfig> schema{
        JsonField("size", &HeartConfig::size),
        JsonField("heart", &HeartConfig::heart),
    };
    return schema;
  }
};

}  // namespace game

template <>
struct std::hash<game::HeartConfig> {
  std::size_t operator()(const game::HeartConfig& c) const noexcept {
    return static_cast<std::size_t>(c.size ^ c.heart);
  }
};
