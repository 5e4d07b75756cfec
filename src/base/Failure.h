#pragma once
// Programming errors (an unknown pool id, a missing main-thread action) are raised as base::Failure
// with their fixed message; run-time problems are logged instead and never raised.
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "base/Log.h"

namespace base {

class Failure : public std::runtime_error {
 public:
  explicit Failure(const std::string& message) : std::runtime_error(message) {}

  // Failure::Make("Can not found template with id: {0}", id)
  template <class... A>
  static Failure Make(std::string_view format, const A&... args) {
    return Failure(FormatPositional(format, {ToLogString(args)...}));
  }
};

inline constexpr std::string_view kTemplateNotFound = "Can not found template with id: {0}";
inline constexpr std::string_view kFunctionNull = "Function can not be null";

}  // namespace base
