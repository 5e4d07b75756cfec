/*
 * Supports the JSON conversion with name matching that ignores case, errors that describe the
 * offending value, and floats written as short decimals.
 */
#include "records/JsonSchema.h"

#if defined(_LIBCPP_VERSION) && _LIBCPP_VERSION < 14000
#include <cstdio>
#include <cstdlib>
#endif

namespace game {
namespace json_detail {

// Only A to Z are folded, whatever the locale; other bytes must match exactly.
bool EqualsIgnoreCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    char x = a[i], y = b[i];
    if (x >= 'A' && x <= 'Z') x = static_cast<char>(x - 'A' + 'a');
    if (y >= 'A' && y <= 'Z') y = static_cast<char>(y - 'A' + 'a');
    if (x != y) return false;
  }
  return true;
}

const char* TypeName(const Json& v) { return v.type_name(); }

void WrongType(const char* expected, const Json& v) {
  throw JsonReadError(std::string("expected ") + expected + ", found " + v.type_name() + " " + Describe(v));
}

// Casting 0.3f straight to double would be written as 0.30000001192092896. Going through the text
// "0.3" gives the double nearest to 0.3.
double FloatForJson(float f) {
#if defined(_LIBCPP_VERSION) && _LIBCPP_VERSION < 14000
  // libc++ 13 (the browser build) has no float to_chars: the shortest %g that reads back the same.
  char buffer[32];
  // Nine significant digits are enough for any finite float, so the last pass reads back the same
  // at the latest.
  for (int digits = 1; digits <= 9; ++digits) {
    std::snprintf(buffer, sizeof buffer, "%.*g", digits, static_cast<double>(f));
    if (std::strtof(buffer, nullptr) == f) break;
  }
  return std::strtod(buffer, nullptr);
#else
  char buffer[32];
  auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, f);
  if (ec != std::errc()) return static_cast<double>(f);
  double d = 0;
  // to_chars writes no terminating zero, so `end` must bound the parse.
  std::from_chars(buffer, end, d);
  return d;
#endif
}

}  // namespace json_detail

}  // namespace game
