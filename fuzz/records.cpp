// Record files: every record class reads the input (as its own file, as any file and as the common
// list); whatever reads must save and read back to the same text.
#include <exception>
#include <limits>

#include "records/JsonDataSerializer.h"
#include "records/RemoteConfigData.h"
#include "records/UserInventoryData.h"
#include "data/UserRateData.h"
#include "data/UserSettingData.h"
#include "FuzzCommon.h"
#include "puzzle/UserGameData.h"

namespace {

const game::DataClass* const* Classes() {
  static const game::DataClass* classes[] = {
      &game::DataClasses::Of<game::UserInventoryData>(), &game::DataClasses::Of<game::UserSettingData>(),
      &game::DataClasses::Of<game::UserRateData>(),      &game::DataClasses::Of<game::RemoteConfigData>(),
      &game::DataClasses::Of<game::UserGameData>(),      nullptr};
  return classes;
}

// A record read from a saved text saves to that text again.
void RoundTrip(const game::JsonDataSerializer& s, const game::Data& record) {
  const std::string saved = s.Serialize(record);
  auto again = s.Deserialize(saved, record.Class());
  FUZZ_CHECK(again != nullptr);
  FUZZ_CHECK(&again->Class() == &record.Class());
  const std::string resaved = s.Serialize(*again);
  auto third = s.Deserialize(resaved, record.Class());
  FUZZ_CHECK(third != nullptr);
  FUZZ_CHECK(s.Serialize(*third) == resaved);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzz::Quiet();
  Classes();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string text(fuzz::Text(data, size));
  const game::JsonDataSerializer s;
  for (const game::DataClass* const* cls = Classes(); *cls; ++cls) {
    try {
      if (auto record = s.Deserialize(text, **cls)) {
        FUZZ_CHECK(&record->Class() == *cls);
        RoundTrip(s, *record);
        record->Version = std::numeric_limits<std::int32_t>::max();
        record->Save(false);  // free-standing: only the counters move
        FUZZ_CHECK(record->Version == std::numeric_limits<std::int32_t>::max());
      }
    } catch (const std::exception&) {
      // Refused input is the normal outcome; crashes, leaks and broken checks are the findings.
    }
  }
  try {
    if (auto record = s.Deserialize(text)) RoundTrip(s, *record);
  } catch (const std::exception&) {
  }
  try {
    auto list = s.DeserializeList(text);
    std::vector<const game::Data*> views;
    for (const auto& record : list) views.push_back(record.get());
    const std::string saved = s.SerializeList(views);
    FUZZ_CHECK(s.DeserializeList(saved).size() == list.size());
  } catch (const std::exception&) {
  }
  return 0;
}
