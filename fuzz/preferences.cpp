// The preferences store, read from a file with the input's bytes; whatever it keeps must write and
// read back unchanged.
#include <fstream>

#include "FuzzCommon.h"
#include "platform/Preferences.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzz::Quiet();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const auto file = fuzz::Scratch() / "preferences.json";
  {
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
  }
  platform::FilePreferences prefs(file);
  const int fromFile = prefs.GetInt("fuzz.int", 17);
  const std::string text = prefs.GetString("fuzz.string", "default");
  prefs.SetInt("fuzz.marker", 1);  // something to flush
  prefs.Flush();
  platform::FilePreferences again(file);
  FUZZ_CHECK(again.GetInt("fuzz.int", 17) == fromFile);
  FUZZ_CHECK(again.GetString("fuzz.string", "default") == text);
  FUZZ_CHECK(again.GetInt("fuzz.marker") == 1);
  return 0;
}
