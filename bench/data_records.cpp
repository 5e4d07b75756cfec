// Load and save time of each persisted record, at the sizes a long-time player reaches: a 30 x 30 game
// in progress, 1000 completed levels, scroll positions of 40 topics, a remote configuration with
// promotions. Saves are what the game does after every fill, so they matter most.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <filesystem>
#include <random>

#include "base/Log.h"
#include "data/DataSystem.h"
#include "records/JsonDataSerializer.h"
#include "records/RemoteConfigData.h"
#include "records/UserInventoryData.h"
#include "data/UserRateData.h"
#include "data/UserSettingData.h"
#include "puzzle/UserGameData.h"

namespace {

namespace fs = std::filesystem;
using namespace game;

// Times four operations for each record type: saving to disk, loading from disk, turning the
// record into text and parsing that text. A Fill overload gives the record its content before the
// timed loop starts. The disk benchmarks run a DataSystem on Root's temporary directory, so Root
// is declared first: it is then destroyed last, and deletes the directory only after the
// DataSystem is gone.
class Root {
 public:
  Root() {
    base::Log::SetStderr(false);
    // The process id and a random number keep apart the directories of parallel runs and of
    // repeated calls within one process.
    path = fs::temp_directory_path() /
           ("tessel-bench-" + std::to_string(::getpid()) + "-" + std::to_string(std::random_device{}()));
    fs::create_directories(path);
  }
  ~Root() { fs::remove_all(path); }
  fs::path path;
};

// The Fill overloads must stand above the templates: at instantiation, argument-dependent lookup
// searches the records' own namespace, not this unnamed one.
void Fill(UserGameData& g) {
  g.levelId = "evolution-30x30";
  g.heart = 4;
  g.cellStates.assign(30, std::vector<CellState>(30, CellState::Unfilled));
  for (int y = 0; y < 30; ++y) {
    // As 7 % 6 is 1, the state goes up by one per column, from 0 to 5 and around, and each row
    // shifts it by 3: cell (1, 1) gets 10 % 6 = 4.
    for (int x = 0; x < 30; ++x) g.cellStates[y][x] = static_cast<CellState>((x * 7 + y * 3) % 6);
  }
}
void Fill(UserInventoryData& d) {
  for (int i = 0; i < 1000; ++i)
    d.completedLevelIds.push_back("pack" + std::to_string(i / 30) + "-level" + std::to_string(i));
  for (int m = 10; m <= 1000; m += 10) d.milestones.push_back(m);
  d.shownTutorialIds = {"fill", "mark", "dpad", "hint", "paper"};
}
void Fill(UserSettingData& s) {
  s.userStoreId = "g:1234567890";
  s.selectedPackId = "animals";
  for (int i = 0; i < 40; ++i) s.levelScrollPositions["pack" + std::to_string(i)] = static_cast<float>(i) / 40.0f;
}
void Fill(UserRateData& r) {
  r.winGame = 12;
  r.currentVersion = "1.4.2";
  r.lastShowTime = 1700000000;
}
void Fill(RemoteConfigData& c) {
  for (int i = 0; i < 3; ++i) {
    CrossPromoConfig p;
    p.id = "promo" + std::to_string(i);
    p.enabled = true;
    p.name = "Another game";
    p.content = "Try our other puzzle game?";
    p.androidStoreUrl = "https://store.example/app" + std::to_string(i);
    c.crossPromos.push_back(p);
  }
}

template <class T>
void BM_Save(benchmark::State& state) {
  Root root;
  DataSystem data(root.path);
  data.Load();
  T& record = data.Get<T>();
  Fill(record);
  for (auto _ : state) record.Save(false);
  state.counters["bytes"] = static_cast<double>(fs::file_size(root.path / "SharedData" / T::kFullName));
}

template <class T>
void BM_Load(benchmark::State& state) {
  Root root;
  {
    // The scope ends this DataSystem before the timed loop opens others on the same directory.
    DataSystem data(root.path);
    Fill(data.Get<T>());
    data.Get<T>().Save(false);
  }
  for (auto _ : state) {
    // Built anew in each pass, so its construction and destruction count in the load time.
    DataSystem data(root.path);
    data.Load();
    benchmark::DoNotOptimize(&data.Get<T>());
  }
}

// Text only, without the disk: what the serializer itself costs.
template <class T>
void BM_Serialize(benchmark::State& state) {
  T record;
  Fill(record);
  JsonDataSerializer serializer;
  for (auto _ : state) benchmark::DoNotOptimize(serializer.Serialize(record));
}

template <class T>
void BM_Deserialize(benchmark::State& state) {
  T record;
  Fill(record);
  JsonDataSerializer serializer;
  const std::string text = serializer.Serialize(record);
  for (auto _ : state) benchmark::DoNotOptimize(serializer.Deserialize(text));
}

// A record type used here needs a Fill overload and, for the save benchmark, a kFullName.
#define RECORD_BENCHMARKS(T)                                 \
  BENCHMARK(BM_Save<T>)->Unit(benchmark::kMicrosecond);      \
  BENCHMARK(BM_Load<T>)->Unit(benchmark::kMicrosecond);      \
  BENCHMARK(BM_Serialize<T>)->Unit(benchmark::kMicrosecond); \
  BENCHMARK(BM_Deserialize<T>)->Unit(benchmark::kMicrosecond);

RECORD_BENCHMARKS(UserGameData)
RECORD_BENCHMARKS(UserInventoryData)
RECORD_BENCHMARKS(UserSettingData)
RECORD_BENCHMARKS(UserRateData)
RECORD_BENCHMARKS(RemoteConfigData)

}  // namespace
