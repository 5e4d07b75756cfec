// The JSON Lines script parser.
#include <vector>

#include "engine/Script.h"
#include "FuzzCommon.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzz::Quiet();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::vector<engine::ScriptStep> steps;
  engine::ScriptError error;
  // A refused script must report a line number of at least 1; the steps of an accepted one are not
  // checked.
  if (!engine::ParseScript(fuzz::Text(data, size), steps, error)) FUZZ_CHECK(error.line > 0);
  return 0;
}
