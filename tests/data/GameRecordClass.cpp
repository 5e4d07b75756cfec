// The game record lives one layer above the data module, so the game registers its class at start;
// these tests do the same before any of them reads a file that names it.
#include <gtest/gtest.h>

#include "records/Data.h"
#include "puzzle/UserGameData.h"

namespace {
class GameRecordClass : public ::testing::Environment {
 public:
  void SetUp() override { game::DataClasses::Of<game::UserGameData>(); }
};
const auto* const kRegistered = ::testing::AddGlobalTestEnvironment(new GameRecordClass);
}  // namespace
