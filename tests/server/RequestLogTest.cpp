// The request log's batching: every line written once, in order, together with the lines that came
// while a write was recent; nothing kept back past a flush, the bound or the end.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "server/RequestLog.h"

namespace server::testing {
namespace {

using namespace std::chrono_literals;

// What the log wrote, one entry per write.
struct Writes {
  std::mutex mutex;
  std::vector<std::string> all;
  RequestLog::Write Sink() {
    return [this](std::string_view text) {
      std::lock_guard lock(mutex);
      all.emplace_back(text);
    };
  }
  std::size_t Count() {
    std::lock_guard lock(mutex);
    return all.size();
  }
  std::string Joined() {
    std::lock_guard lock(mutex);
    std::string out;
    for (const auto& w : all) out += w;
    return out;
  }
  bool WaitFor(std::size_t count) {
    for (int i = 0; i < 400 && Count() < count; ++i) std::this_thread::sleep_for(5ms);
    return Count() >= count;
  }
};

TEST(RequestLogTest, ALineAfterQuietGoesAtOnceAndTheNextOnesTogether) {
  Writes writes;
  RequestLog log(writes.Sink(), "Info: ", 10s);
  log.Add("a");
  ASSERT_TRUE(writes.WaitFor(1)) << "the first line waits for nothing";
  log.Add("b");
  log.Add("c");
  std::this_thread::sleep_for(50ms);
  EXPECT_EQ(writes.Count(), 1u) << "lines right after a write wait for the next batch";
  log.Flush();
  ASSERT_EQ(writes.Count(), 2u);
  std::lock_guard lock(writes.mutex);
  EXPECT_EQ(writes.all[0], "Info: a\n");
  EXPECT_EQ(writes.all[1], "Info: b\nInfo: c\n");
}

// An output that stalls holds up the requests' threads once the bound has gathered, not memory.
TEST(RequestLogTest, PastItsBoundAStalledOutputHoldsUpTheAddingThread) {
  std::mutex mutex;
  std::condition_variable released;
  bool stalled = true;
  std::string written;
  RequestLog log(
      [&](std::string_view text) {
        std::unique_lock lock(mutex);
        released.wait(lock, [&] { return !stalled; });
        written += text;
      },
      "", 10s);
  const std::string line(1000, 'x');
  constexpr std::size_t kLines = 4 * RequestLog::kMaxPendingBytes / 1000;
  std::atomic<std::size_t> added = 0;
  std::thread adder([&] {
    for (std::size_t i = 0; i < kLines; ++i, ++added) log.Add(line);
  });
  std::this_thread::sleep_for(200ms);
  // The batch the output holds, and at most the bound more.
  EXPECT_LE(added * (line.size() + 1), 2 * (RequestLog::kMaxPendingBytes + line.size() + 1));
  {
    std::lock_guard lock(mutex);
    stalled = false;
  }
  released.notify_all();
  adder.join();
  log.Flush();
  std::lock_guard lock(mutex);
  EXPECT_EQ(written.size(), kLines * (line.size() + 1));
}

TEST(RequestLogTest, EveryLineOfManyThreadsOnceAndInEachThreadsOrder) {
  Writes writes;
  constexpr int kThreads = 8;
  constexpr int kEach = 5000;
  {
    RequestLog log(writes.Sink(), "", 1ms);
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
      threads.emplace_back([&log, t] {
        for (int i = 0; i < kEach; ++i) log.Add(std::to_string(t) + " " + std::to_string(i));
      });
    }
    for (auto& thread : threads) thread.join();
  }  // what is left goes now
  EXPECT_GT(writes.Count(), 1u);
  EXPECT_LT(writes.Count(), static_cast<std::size_t>(kThreads * kEach)) << "lines went out in batches";
  std::vector<int> next(kThreads, 0);
  const std::string text = writes.Joined();
  std::size_t at = 0;
  int lines = 0;
  while (at < text.size()) {
    const auto end = text.find('\n', at);
    ASSERT_NE(end, std::string::npos) << "every line ends whole";
    const std::string line = text.substr(at, end - at);
    const auto space = line.find(' ');
    const int t = std::stoi(line.substr(0, space));
    const int i = std::stoi(line.substr(space + 1));
    ASSERT_EQ(i, next[t]) << "thread " << t;
    ++next[t];
    ++lines;
    at = end + 1;
  }
  EXPECT_EQ(lines, kThreads * kEach);
}

}  // namespace
}  // namespace server::testing
