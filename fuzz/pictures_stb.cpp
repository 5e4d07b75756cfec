// The browser's picture reader (stb behind the same PNG-only check and limits), compiled natively with
// stb's code instrumented, over bytes in memory. stb skips CRCs, so mutated chunks reach it as they are.
#include "FuzzCommon.h"
#include "platform/Pictures.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzz::Quiet();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const auto picture = platform::DecodePicture({data, size}, "fuzz");
  if (picture) {
    FUZZ_CHECK(picture->width > 0 && picture->height > 0);
    FUZZ_CHECK(static_cast<std::uint32_t>(picture->width) <= platform::kMaxPictureSide);
    FUZZ_CHECK(static_cast<std::uint32_t>(picture->height) <= platform::kMaxPictureSide);
    FUZZ_CHECK(static_cast<std::uint64_t>(picture->width) * picture->height <= platform::kMaxPicturePixels);
    FUZZ_CHECK(picture->pixels.size() == static_cast<std::size_t>(picture->width) * picture->height);
  }
  return 0;
}
