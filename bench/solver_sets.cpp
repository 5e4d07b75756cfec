// The solver over two fixed sets, one puzzle at a time: 200 random 30 x 30 boards with about half
// the cells filled (always the same boards: a fixed seed and raw generator bits) and the public clue
// files in shared/puzzles. Prints per set the total, the median, the undecided and the ten slowest.
//
//   bench_solver_sets [--time-limit S] [--public DIR] [--write DIR] [--one FILE]
// --write puts both sets into DIR/random and DIR/public as .non files, so another solver (or
// `tessel-levels solve --clues`, one process per puzzle) can be run on the same boards. --one solves a
// single clue file and prints the outcome word: the slim per-process wrapper for side-by-side runs
// (tessel-levels also loads the graphics libraries its render command needs, a few ms per process).
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "BuildInfo.h"
#include "base/Log.h"
#include "puzzle/ClueFiles.h"
#include "puzzle/NonogramSolver.h"

namespace {

using namespace game;

struct Puzzle {
  std::string name;
  NonogramClues clues;
};

std::vector<Puzzle> RandomBoards(int count, int size, std::uint32_t seed) {
  std::mt19937 rng(seed);
  std::vector<Puzzle> out;
  for (int n = 0; n < count; ++n) {
    std::vector<std::string> picture(size, std::string(size, '.'));
    for (auto& row : picture) {
      for (auto& cell : row) cell = (rng() >> 31) != 0 ? '#' : '.';
    }
    char name[32];
    std::snprintf(name, sizeof name, "random%03d", n);
    out.push_back({name, NonogramClues::FromText(picture)});
  }
  return out;
}

std::vector<Puzzle> PublicPuzzles(const std::filesystem::path& dir) {
  std::vector<Puzzle> out;
  std::ifstream answers(dir / "answers.csv");
  std::string line;
  std::getline(answers, line);
  while (std::getline(answers, line)) {
    const std::string file = line.substr(0, line.find(','));
    if (auto clues = ReadClueFile(dir / file)) out.push_back({file, std::move(*clues)});
  }
  return out;
}

void WriteNon(const Puzzle& p, const std::filesystem::path& path) {
  std::ofstream out(path);
  out << "title \"" << p.name << "\"\nwidth " << p.clues.width << "\nheight " << p.clues.height << "\n\nrows\n";
  auto lines = [&](const std::vector<std::vector<int>>& set) {
    for (const auto& runs : set) {
      if (runs.empty()) out << "0";
      for (std::size_t i = 0; i < runs.size(); ++i) out << (i ? "," : "") << runs[i];
      out << "\n";
    }
  };
  lines(p.clues.rows);
  out << "\ncolumns\n";
  lines(p.clues.columns);
}

void Measure(const char* title, const std::vector<Puzzle>& set, double timeLimit) {
  struct Row {
    double seconds;
    std::string name;
    SolveResult result;
  };
  std::vector<Row> rows;
  int unique = 0, multiple = 0, none = 0, undecided = 0;
  double total = 0;
  for (const auto& p : set) {
    SolverOptions options;
    options.maxNodes = std::numeric_limits<std::int64_t>::max();
    options.timeLimitSeconds = timeLimit;
    const auto start = std::chrono::steady_clock::now();
    auto result = SolveNonogram(p.clues, options);
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    total += seconds;
    switch (result.outcome) {
      case SolveOutcome::Unique: ++unique; break;
      case SolveOutcome::Multiple: ++multiple; break;
      case SolveOutcome::NoSolution: ++none; break;
      case SolveOutcome::GaveUp: ++undecided; break;
    }
    rows.push_back({seconds, p.name, std::move(result)});
  }
  std::sort(rows.begin(), rows.end(), [](const Row& a, const Row& b) { return a.seconds > b.seconds; });
  const double median = rows.empty() ? 0 : rows[rows.size() / 2].seconds;
  std::printf("%s: %zu puzzles, %d unique, %d multiple, %d contradiction, %d undecided\n", title, set.size(), unique,
              multiple, none, undecided);
  std::printf("  total %.3f s, median %.2f ms, max %.3f s\n", total, median * 1e3, rows.empty() ? 0 : rows[0].seconds);
  std::printf("  slowest ten:\n");
  for (std::size_t i = 0; i < rows.size() && i < 10; ++i) {
    const auto& r = rows[i];
    std::printf("    %-44s %9.2f ms  %-9s nodes %lld, probes %lld, depth %d\n", r.name.c_str(), r.seconds * 1e3,
                SolveOutcomeName(r.result.outcome), static_cast<long long>(r.result.stats.nodes),
                static_cast<long long>(r.result.stats.probes), r.result.stats.maxDepth);
  }
}

}  // namespace

int main(int argc, char** argv) {
  base::Log::SetStderr(false);
  double timeLimit = 60;
  std::filesystem::path publicDir = std::filesystem::path(tessel::build::kAssetsDir) / "../../shared/puzzles";
  std::filesystem::path writeDir, one;
  for (int i = 1; i + 1 < argc; i += 2) {
    const std::string arg = argv[i];
    if (arg == "--time-limit")
      timeLimit = std::stod(argv[i + 1]);
    else if (arg == "--public")
      publicDir = argv[i + 1];
    else if (arg == "--write")
      writeDir = argv[i + 1];
    else if (arg == "--one")
      one = argv[i + 1];
  }
  if (!one.empty()) {
    const auto clues = ReadClueFile(one);
    if (!clues) return 1;
    SolverOptions options;
    options.maxNodes = std::numeric_limits<std::int64_t>::max();
    options.timeLimitSeconds = timeLimit;
    const auto result = SolveNonogram(*clues, options);
    const char* words[] = {"contradiction", "unique", "multiple", "undecided"};
    std::printf("%s\n", words[static_cast<int>(result.outcome)]);
    return 0;
  }
  const auto random = RandomBoards(200, 30, 20261224);
  const auto pub = PublicPuzzles(publicDir);
  if (!writeDir.empty()) {
    for (const auto& [sub, set] : {std::pair{"random", &random}, std::pair{"public", &pub}}) {
      std::filesystem::create_directories(writeDir / sub);
      for (const auto& p : *set) {
        std::string name = p.name;
        std::replace(name.begin(), name.end(), '/', '_');
        WriteNon(p, writeDir / sub / (std::filesystem::path(name).stem().string() + ".non"));
      }
    }
    std::printf("wrote %zu + %zu puzzles to %s\n", random.size(), pub.size(), writeDir.string().c_str());
    return 0;
  }
  Measure("random 30x30 at 50%", random, timeLimit);
  Measure("public puzzles", pub, timeLimit);
  return 0;
}
