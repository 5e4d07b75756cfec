#include "base/JsonDepth.h"

#include <gtest/gtest.h>

#include <string>

namespace base {
namespace {

TEST(JsonDepthTest, CountsOnlyBracketsOutsideStrings) {
  struct Case {
    std::string text;
    std::size_t maxDepth;
    bool within;
  };
  const Case cases[] = {
      {"", 0, true},
      {"7", 0, true},
      {"[]", 0, false},
      {"[]", 1, true},
      {R"({"a":[{"b":[]}]})", 4, true},
      {R"({"a":[{"b":[]}]})", 3, false},
      {"[[],[],[]]", 2, true},  // siblings do not add up
      {R"(["[[[[", "{{{{"])", 1, true},
      {R"(["\"[[[["])", 1, true},     // an escaped quote does not end the string
      {R"(["\\", [[]]])", 2, false},  // an escaped backslash does
      {"]]]][[", 2, true},            // stray closers do not lend depth
      {std::string(50000, '[') + std::string(50000, ']'), kMaxJsonDepth, false},
      {std::string(kMaxJsonDepth, '[') + std::string(kMaxJsonDepth, ']'), kMaxJsonDepth, true},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(JsonDepthWithin(c.text, c.maxDepth), c.within) << c.text.substr(0, 40) << " / " << c.maxDepth;
  }
}

}  // namespace
}  // namespace base
