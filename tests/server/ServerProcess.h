#pragma once
// Runs the real tessel-server binary for a test: a data folder with a signing key in a temp folder,
// port picked by the server, its stderr collected (to wait for "Listening on" and to check what it
// logs). Stop() sends SIGTERM and waits; the destructor stops it too.
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <regex>
#include <string>
#include <thread>
#include <vector>

#include <httplib.h>
#include <nlohmann/json.hpp>

extern char** environ;

namespace server::testing {

inline std::filesystem::path ServerBinary() { return std::filesystem::path(TESSEL_BINARY_DIR) / "tessel-server"; }

class ServerProcess {
 public:
  // Extra arguments go after --listen and --data. makeKey: run `tessel-server keygen` on the data
  // folder first, unless it has a key already.
  explicit ServerProcess(const std::filesystem::path& dir, std::vector<std::string> extra = {}, bool makeKey = true)
      : _dir(dir) {
    std::filesystem::create_directories(dir);
    const auto data = dir / "data";
    if (makeKey && !std::filesystem::exists(data / "keys")) {
      const std::string keygen = "'" + ServerBinary().string() + "' keygen --data '" + data.string() + "' >/dev/null";
      if (std::system(keygen.c_str()) != 0) _status = 1;
    }
    std::vector<std::string> args = {
        ServerBinary().string(), "--listen", "127.0.0.1:0", "--data", data.string(), "--threads", "8"};
    args.insert(args.end(), extra.begin(), extra.end());
    Start(args);
  }
  // Any other command line (argv[0] a path), run the same way: output collected, stopped at the end.
  struct Command {
    std::vector<std::string> args;
  };
  explicit ServerProcess(const Command& command) { Start(command.args); }
  ~ServerProcess() { Stop(); }
  ServerProcess(const ServerProcess&) = delete;
  ServerProcess& operator=(const ServerProcess&) = delete;

  // Waits for the listening line; 0 when the server exited or never got there.
  int WaitForPort(std::chrono::milliseconds limit = std::chrono::seconds(20)) {
    const std::regex listening(R"(Listening on http://127\.0\.0\.1:(\d+))");
    const auto end = std::chrono::steady_clock::now() + limit;
    while (std::chrono::steady_clock::now() < end) {
      std::smatch m;
      const std::string text = Output();
      if (std::regex_search(text, m, listening)) return std::stoi(m[1]);
      if (_done) return 0;
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return 0;
  }
  std::string BaseUrl() { return "http://127.0.0.1:" + std::to_string(WaitForPort()); }

  // The exit status (or -1 when killed by a signal).
  int Stop() {
    if (_pid > 0) {
      ::kill(_pid, SIGTERM);
      Reap();
    }
    return _status;
  }
  // kill -9: no chance to finish what it was doing.
  void Kill() {
    if (_pid > 0) {
      ::kill(_pid, SIGKILL);
      Reap();
    }
  }
  // Waits for the process to end by itself.
  int Wait() {
    if (_pid > 0) Reap();
    return _status;
  }
  std::string Output() {
    std::lock_guard lock(_mutex);
    return _output;
  }

 private:
  void Start(const std::vector<std::string>& args) {
    int fds[2];
    if (::pipe(fds) != 0) return;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, fds[1], STDERR_FILENO);
    posix_spawn_file_actions_adddup2(&actions, fds[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&actions, fds[0]);
    std::vector<char*> argv;
    for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    if (posix_spawn(&_pid, argv[0], &actions, nullptr, argv.data(), environ) != 0) _pid = -1;
    posix_spawn_file_actions_destroy(&actions);
    ::close(fds[1]);
    _reader = std::thread([this, fd = fds[0]] {
      char buffer[4096];
      for (;;) {
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n <= 0) break;
        std::lock_guard lock(_mutex);
        _output.append(buffer, static_cast<std::size_t>(n));
      }
      ::close(fd);
      _done = true;
    });
  }
  void Reap() {
    int status = 0;
    ::waitpid(_pid, &status, 0);
    _status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    _pid = -1;
    if (_reader.joinable()) _reader.join();
  }

  std::filesystem::path _dir;
  pid_t _pid = -1;
  int _status = -1;
  std::thread _reader;
  std::mutex _mutex;
  std::string _output;
  std::atomic<bool> _done = false;
};

// Runs a command to its end; its exit status (-1 when killed) and what it wrote to stdout and stderr.
struct ToolRun {
  int status = -1;
  std::string output;
};
inline ToolRun RunToEnd(std::vector<std::string> args) {
  ServerProcess process(ServerProcess::Command{std::move(args)});
  const int status = process.Wait();
  return {status, process.Output()};
}

// A new account on the server at port, made the way a game's first start makes one. forwardedFor is
// sent as X-Forwarded-For, for a server that trusts it (the creation budget goes by address).
struct ServerAccount {
  std::string playerId;  // empty when the server refused
  std::string bearer;    // "Bearer <access token>"
};
inline ServerAccount CreateAccount(int port, const std::string& forwardedFor = {}) {
  httplib::Client client("127.0.0.1", port);
  httplib::Headers headers;
  if (!forwardedFor.empty()) headers.emplace("X-Forwarded-For", forwardedFor);
  auto res = client.Post("/account/create", headers, "{}", "application/json");
  if (!res || res->status != 200) return {};
  const auto data = nlohmann::json::parse(res->body, nullptr, false).value("data", nlohmann::json::object());
  return {data.value("playerId", ""), "Bearer " + data.value("accessToken", "")};
}

}  // namespace server::testing
