/*
 * Checks a stack that is read from both ends: front and iteration start at the bottom, while Peek
 * counts down from the top. PopTo takes the number of elements to leave.
 */
#include "core/ListStack.h"

#include <gtest/gtest.h>

#include <string>

namespace core {
namespace {

using Stack = ListStack<std::string>;

TEST(ListStack, PushPopAndPeekCountFromTheTop) {
  Stack s;
  EXPECT_EQ(s.Pop(), std::nullopt);
  std::string top;
  EXPECT_FALSE(s.TryPeek(top));

  s.Push(std::vector<std::string>{"A", "B"});
  s.Push("C");
  EXPECT_EQ(s.front(), "A");  // index 0 is the bottom
  struct Case {
    std::ptrdiff_t index;
    std::optional<std::string> expected;
  };
  // With A, B, C pushed, Peek(0) is C and Peek(2) is A. Both 3, the size, and -1 lie outside the
  // range and give nullopt.
  for (const Case& c : {Case{0, "C"}, Case{1, "B"}, Case{2, "A"}, Case{3, std::nullopt}, Case{-1, std::nullopt}}) {
    EXPECT_EQ(s.Peek(c.index), c.expected) << c.index;
  }
  EXPECT_TRUE(s.TryPeek(top));
  EXPECT_EQ(top, "C");
  EXPECT_EQ(s.Pop(), "C");
  EXPECT_EQ(s.size(), 2u);
}

TEST(ListStack, PopToReturnsThePoppedTopFirstAndLeavesIndexElements) {
  struct Case {
    std::ptrdiff_t index;
    std::vector<std::string> popped;
    std::vector<std::string> left;
  };
  // An index of 1 keeps A and pops C, then B. From the size of 3 upward nothing is popped.
  const Case cases[] = {
      {1, {"C", "B"}, {"A"}},
      {0, {"C", "B", "A"}, {}},
      {3, {}, {"A", "B", "C"}},
      {7, {}, {"A", "B", "C"}},
  };
  for (const auto& c : cases) {
    Stack s{"A", "B", "C"};
    EXPECT_EQ(s.PopTo(c.index), c.popped) << c.index;
    EXPECT_EQ(std::vector<std::string>(s.begin(), s.end()), c.left) << c.index;
  }
}

}  // namespace
}  // namespace core
