// The cloud-save answers: download and upload bodies, and the inventory they carry.
#include <exception>

#include "FuzzCommon.h"
#include "services/cloud/UserDataProtocol.h"

namespace {

// Does nothing for an answer without data. A failed FUZZ_CHECK aborts instead of throwing, so the
// caller's catch blocks can't swallow it.
void RoundTrip(const std::optional<game::UserInventoryData>& data) {
  if (!data) return;
  const game::Json sent = game::cloud::InventoryToJson(*data);
  const game::UserInventoryData back = game::cloud::InventoryFromJson(sent);
  // Compares the second writing with the third, not with `sent`: the first read may change a
  // value, but after that the text must stay the same.
  FUZZ_CHECK(game::cloud::InventoryToJson(back).dump() ==
             game::cloud::InventoryToJson(game::cloud::InventoryFromJson(game::cloud::InventoryToJson(back))).dump());
  (void)game::cloud::UploadRequestJson(std::nullopt, false, *data).dump();
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzz::Quiet();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string body(fuzz::Text(data, size));
  try {
    RoundTrip(game::cloud::ParseDownloadResponse(body).data);
  } catch (const std::exception&) {
  }
  // Has its own try so that a body on which the download half throws still reaches the upload
  // parser.
  try {
    RoundTrip(game::cloud::ParseUploadResponse(body).data);
  } catch (const std::exception&) {
  }
  return 0;
}
