// The picture reader (libpng, here built from source with the fuzzer's instrumentation), over bytes in
// memory.
#include <array>
#include <vector>

#include "FuzzCommon.h"
#include "platform/Pictures.h"

namespace {

std::uint32_t Crc32(const std::uint8_t* data, std::size_t size) {
  static const auto table = [] {
    std::array<std::uint32_t, 256> t{};
    for (std::uint32_t n = 0; n < 256; ++n) {
      std::uint32_t c = n;
      for (int k = 0; k < 8; ++k) c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
      t[n] = c;
    }
    return t;
  }();
  std::uint32_t c = 0xFFFFFFFFu;
  for (std::size_t i = 0; i < size; ++i) c = table[(c ^ data[i]) & 0xFF] ^ (c >> 8);
  return c ^ 0xFFFFFFFFu;
}

// Rewrites the CRC of every whole chunk; true when one was wrong. libpng refuses a chunk whose CRC
// does not match, so nearly every mutation inside a chunk would stop there and the code behind it
// would never see mutated data.
bool FixChunkCrcs(std::vector<std::uint8_t>& bytes) {
  bool fixed = false;
  std::size_t at = 8;
  while (bytes.size() - at >= 12) {
    std::uint8_t* c = bytes.data() + at;
    const std::size_t length = (std::size_t{c[0]} << 24) | (std::size_t{c[1]} << 16) | (std::size_t{c[2]} << 8) | c[3];
    if (bytes.size() - at - 12 < length) break;
    const std::uint32_t crc = Crc32(c + 4, 4 + length);
    std::uint8_t* stored = c + 8 + length;
    const std::uint32_t was = (std::uint32_t{stored[0]} << 24) | (std::uint32_t{stored[1]} << 16) |
                              (std::uint32_t{stored[2]} << 8) | stored[3];
    if (was != crc) {
      stored[0] = static_cast<std::uint8_t>(crc >> 24);
      stored[1] = static_cast<std::uint8_t>(crc >> 16);
      stored[2] = static_cast<std::uint8_t>(crc >> 8);
      stored[3] = static_cast<std::uint8_t>(crc);
      fixed = true;
    }
    at += 12 + length;
  }
  return fixed;
}

void Decode(std::span<const std::uint8_t> bytes) {
  const auto picture = platform::DecodePicture(bytes, "fuzz");
  if (picture) {
    FUZZ_CHECK(picture->width > 0 && picture->height > 0);
    FUZZ_CHECK(static_cast<std::uint64_t>(picture->width) * picture->height <= platform::kMaxPicturePixels);
    FUZZ_CHECK(picture->pixels.size() == static_cast<std::size_t>(picture->width) * picture->height);
  }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzz::Quiet();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  // The bytes as they are (a bad CRC must be refused cleanly), then with every CRC made right.
  Decode({data, size});
  if (size >= 8 && size <= platform::kMaxPictureFileBytes) {
    std::vector<std::uint8_t> repaired(data, data + size);
    if (FixChunkCrcs(repaired)) Decode(repaired);
  }
  return 0;
}
