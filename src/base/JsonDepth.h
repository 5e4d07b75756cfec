#pragma once
// A bound on how deeply JSON from outside (record files, server answers, remote values, preferences,
// designer files) may nest. The JSON library parses without recursion, but copying, comparing,
// printing and our own readers recurse once per level, so a file of 50,000 nested arrays would
// overflow the stack long after the parse. Checking the text first keeps every later step bounded.
#include <cstddef>
#include <string_view>

namespace base {

// Nothing we write nests deeper than a handful of levels.
inline constexpr std::size_t kMaxJsonDepth = 64;

// True when no array or object in `text` sits more than `maxDepth` levels deep (brackets inside
// strings do not count). Says nothing else about whether the text is valid JSON.
bool JsonDepthWithin(std::string_view text, std::size_t maxDepth = kMaxJsonDepth);

}  // namespace base
