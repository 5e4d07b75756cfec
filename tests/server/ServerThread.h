#pragma once
// An in-process HttpServer for a test: bound to a free loopback port, listening on a thread of its own,
// stopped (and the thread joined) by Stop or at the end.
#include <chrono>
#include <thread>

#include "server/HttpServer.h"

namespace server::testing {

class ServerThread {
 public:
  ServerThread() = default;
  ServerThread(const ServerThread&) = delete;
  ServerThread& operator=(const ServerThread&) = delete;
  ~ServerThread() { Stop(); }

  // The port it listens on; 0 or less when it could not bind (nothing runs then).
  int Start(HttpServer& http) {
    Stop();
    const int port = http.Bind("127.0.0.1", 0);
    if (port <= 0) return port;
    _http = &http;
    _thread = std::thread([&http] { http.Listen(); });
    while (!http.IsRunning()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    return port;
  }
  void Stop() {
    if (!_thread.joinable()) return;
    _http->Stop();
    _thread.join();
    _http = nullptr;
  }

 private:
  HttpServer* _http = nullptr;
  std::thread _thread;
};

}  // namespace server::testing
