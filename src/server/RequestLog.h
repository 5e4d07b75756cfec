#pragma once
// The request log's output: lines gathered in memory and written out together, so a busy server pays
// one write for many lines instead of one each and its I/O threads never wait for the terminal or the
// file. A line after a quiet spell goes out at once; after a write, the next ones wait `every` and go
// together (sooner once kFlushBytes have gathered), and whatever is left goes when this does. Lines
// keep their order. Errors and the rest of the server's log go through base::Log, written at once.
//
//   server::RequestLog log([](std::string_view text) { std::fwrite(text.data(), 1, text.size(), stderr); },
//                          "Info: ");
//   options.requestLog = [&log](const std::string& line) { log.Add(line); };
#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>

namespace server {

class RequestLog {
 public:
  static constexpr std::size_t kFlushBytes = 64 * 1024;
  // Past this the line's own thread writes what has gathered: the log slows requests down rather
  // than grow without bound when its output is slower than they are.
  static constexpr std::size_t kMaxPendingBytes = 16 * kFlushBytes;
  using Write = std::function<void(std::string_view text)>;

  // prefix: put before each line (such as the log's "Info: ").
  explicit RequestLog(Write write, std::string prefix = {},
                      std::chrono::milliseconds every = std::chrono::milliseconds(20));
  ~RequestLog();
  RequestLog(const RequestLog&) = delete;
  RequestLog& operator=(const RequestLog&) = delete;

  // One line, without its newline.
  void Add(std::string_view line);
  // Writes what has gathered now.
  void Flush();

 private:
  void Run();

  Write _write;
  std::string _prefix;
  std::chrono::milliseconds _every;
  // Taken before _mutex by whoever writes, so batches go out in the order they gathered.
  std::mutex _writeMutex;
  std::mutex _mutex;
  std::condition_variable _wake;
  std::string _pending;
  std::string _writing;  // under _writeMutex: the batch going out, its capacity kept
  bool _stopping = false;
  std::thread _thread;
};

}  // namespace server
