// The picture reader, over bytes in memory.
#include "FuzzCommon.h"
#include "platform/Pictures.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzz::Quiet();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const auto picture = platform::DecodePicture({data, size}, "fuzz");
  // Refused input ends here without a check; only a decoded picture must keep the rules below.
  if (picture) {
    FUZZ_CHECK(picture->width > 0 && picture->height > 0);
    // Widened before multiplying, so a huge size cannot wrap round and pass the limit.
    FUZZ_CHECK(static_cast<std::uint64_t>(picture->width) * picture->height <= platform::kMaxPicturePixels);
    FUZZ_CHECK(picture->pixels.size() == static_cast<std::size_t>(picture->width) * picture->height);
  }
  return 0;
}
