// Solver time per level size and for the whole shipped catalogue, the public puzzle set, and the
// cost of building a level's runtime model from a 30 x 30 picture.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <random>
#include <set>
#include <sstream>

#include "BuildInfo.h"
#include "base/Log.h"
#include "puzzle/CatalogueLoader.h"
#include "puzzle/ClueFiles.h"
#include "puzzle/LevelRuntimeData.h"
#include "puzzle/LevelTables.h"
#include "puzzle/NonogramSolver.h"

namespace {

using namespace game;

struct Level {
  LevelConfigPtr config;
  NonogramClues clues;
};

const std::vector<Level>& ShippedLevels() {
  static const std::vector<Level> levels = [] {
    base::Log::SetStderr(false);
    std::vector<Level> out;
    auto configs = CatalogueLoader::Load(tessel::build::kAssetsDir);
    if (!configs) return out;
    LevelTables::LoadAll(*configs);
    auto add = [&](const std::vector<LevelConfigPtr>& list) {
      for (const auto& level : list) {
        if (level->spr) out.push_back({level, NonogramClues::FromRuntimeData(LevelRuntimeData(level))});
      }
    };
    for (const auto& pack : configs->levelPacks) add(pack.levelConfigs);
    add(configs->inactivePack.levelConfigs);
    for (const auto& pack : configs->levelEvoPacks)
      for (const auto& chain : pack.levelConfigs) add(chain.levelConfigs);
    return out;
  }();
  return levels;
}

void SolveAll(benchmark::State& state, const std::vector<const NonogramClues*>& set) {
  if (set.empty()) {
    state.SkipWithError("no levels of this size");
    return;
  }
  for (auto _ : state) {
    for (const auto* clues : set) benchmark::DoNotOptimize(SolveNonogram(*clues));
  }
  state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(set.size()));
  state.counters["levels"] = static_cast<double>(set.size());
  state.counters["per_level_us"] = benchmark::Counter(
      static_cast<double>(set.size()), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert,
      benchmark::Counter::kIs1000);
}

// Levels of the shipped catalogue whose picture is state.range(0) pixels wide; the label lists
// their sizes.
void BM_SolveShippedByWidth(benchmark::State& state) {
  std::vector<const NonogramClues*> set;
  std::set<std::pair<int, int>> sizes;
  for (const auto& level : ShippedLevels()) {
    if (level.clues.width != state.range(0)) continue;
    set.push_back(&level.clues);
    sizes.insert({level.clues.width, level.clues.height});
  }
  SolveAll(state, set);
  std::string label;
  for (const auto& [w, h] : sizes) label += (label.empty() ? "" : " ") + std::to_string(w) + "x" + std::to_string(h);
  state.SetLabel(label);
}
BENCHMARK(BM_SolveShippedByWidth)->Arg(5)->Arg(10)->Arg(15)->Arg(20)->Arg(25)->Arg(30)->Unit(benchmark::kMicrosecond);

// What `tessel-levels check` spends in the solver.
void BM_SolveShippedCatalogue(benchmark::State& state) {
  std::vector<const NonogramClues*> set;
  for (const auto& level : ShippedLevels()) set.push_back(&level.clues);
  SolveAll(state, set);
}
BENCHMARK(BM_SolveShippedCatalogue)->Unit(benchmark::kMillisecond);

const std::vector<NonogramClues>& PublicPuzzles() {
  static const std::vector<NonogramClues> puzzles = [] {
    std::vector<NonogramClues> out;
    // The shared test data sits beside the source tree, as for the tests.
    const std::filesystem::path dir = std::filesystem::path(tessel::build::kAssetsDir) / "../../shared/puzzles";
    std::ifstream answers(dir / "answers.csv");
    std::string line;
    std::getline(answers, line);
    while (std::getline(answers, line)) {
      if (auto clues = ReadClueFile(dir / line.substr(0, line.find(',')))) out.push_back(std::move(*clues));
    }
    return out;
  }();
  return puzzles;
}

// The public clue files drawn elsewhere (up to 75 x 50, four with several solutions).
void BM_SolvePublicPuzzles(benchmark::State& state) {
  std::vector<const NonogramClues*> set;
  for (const auto& clues : PublicPuzzles()) set.push_back(&clues);
  SolveAll(state, set);
}
BENCHMARK(BM_SolvePublicPuzzles)->Unit(benchmark::kMillisecond);

// Opening a level: the whole model from a 30 x 30 picture.
void BM_BuildRuntimeData30x30(benchmark::State& state) {
  LevelConfigPtr level;
  for (const auto& l : ShippedLevels()) {
    if (l.clues.width == 30 && l.clues.height == 30) level = l.config;
  }
  if (!level) {
    auto made = std::make_shared<LevelConfig>();
    platform::Picture pic;
    pic.width = pic.height = 30;
    std::mt19937 rng(1);
    for (int i = 0; i < 900; ++i) pic.pixels.push_back({0.5f, 0.5f, 0.5f, rng() % 2 ? 1.f : 0.f});
    made->spr = std::make_shared<const platform::Picture>(std::move(pic));
    level = made;
  }
  for (auto _ : state) {
    LevelRuntimeData data(level);
    benchmark::DoNotOptimize(data.totalFill);
  }
  state.SetLabel(level->id.empty() ? "random picture" : level->id);
}
BENCHMARK(BM_BuildRuntimeData30x30)->Unit(benchmark::kMicrosecond);

}  // namespace
