/*
 * Gives a test its own directory on disk and control over the time core::DateTimeExt reports. Both
 * are undone by destructors, so they last exactly as long as the scope that declares them.
 */
#pragma once
// Shared by the record tests: a throw-away data root and a fixed clock.
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <random>
#include <string>

#include "core/DateTimeExt.h"
#include "base/Log.h"

namespace game::testing {

class TempRoot {
 public:
  TempRoot() {
    // The random part keeps two roots of one process apart, which the process id alone cannot do.
    _path = std::filesystem::temp_directory_path() /
            ("tessel-data-" + std::to_string(::getpid()) + "-" + std::to_string(std::random_device{}()));
    std::filesystem::create_directories(_path);
  }
  ~TempRoot() {
    // A file system error lands in ec; thrown out of a destructor it would end the program.
    std::error_code ec;
    std::filesystem::remove_all(_path, ec);
  }
  TempRoot(const TempRoot&) = delete;
  TempRoot& operator=(const TempRoot&) = delete;
  const std::filesystem::path& Path() const { return _path; }
  std::filesystem::path Shared() const { return _path / "SharedData"; }

 private:
  std::filesystem::path _path;
};

// Sets the clock for its lifetime.
class FixedClock {
 public:
  explicit FixedClock(std::int64_t unixSeconds) { Set(unixSeconds); }
  ~FixedClock() { core::DateTimeExt::SetClock(nullptr); }
  void Set(std::int64_t unixSeconds) {
    core::DateTimeExt::SetClock(
        [unixSeconds] { return core::DateTimeExt::Clock::time_point(std::chrono::seconds(unixSeconds)); });
  }
};

inline constexpr std::int64_t kTestNow = 1700000000;  // 2023-11-14 22:13:20 UTC

}  // namespace game::testing
