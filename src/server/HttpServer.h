#pragma once
// The game's services over HTTP: GET /user_data/download and POST /user_data/upload (cloud save), and,
// when given, GET /remote_config, POST /analytics/events, POST /crash_reports and the account
// endpoints POST /account/... (AccountService.h); with the limits
// a public endpoint needs (body size, read and write time-outs, a fixed number of worker threads with
// a bounded queue in front of them) and one log line per request (method, path, status, time; never
// the query, the body or the Authorization header).
//
//   server::HttpServer http(service, {});
//   int port = http.Bind("127.0.0.1", 8080);   // 0 picks a free port; -1: failed
//   http.Listen();                              // blocks until Stop() from another thread
#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "server/AccountService.h"
#include "server/CloudService.h"
#include "server/RemoteConfigDocument.h"
#include "server/TelemetryService.h"

namespace httplib {
class Server;
}

namespace server {

struct HttpOptions {
  std::size_t threads = 64;
  // Accepted connections waiting for a worker; when full, accepting pauses (the kernel's backlog holds
  // the rest) instead of queueing without end.
  std::size_t queue = 256;
  std::size_t maxBodyBytes = 64 * 1024;
  std::chrono::seconds readTimeout{5};
  std::chrono::seconds writeTimeout{5};
  // Also how long a stop waits for idle kept-alive connections to go.
  std::chrono::seconds keepAliveTimeout{2};
  // Receives each request's log line; empty: no request log.
  std::function<void(const std::string&)> requestLog;
};

class HttpServer {
 public:
  HttpServer(const CloudService& service, HttpOptions options, const TelemetryService* telemetry = nullptr,
             RemoteConfigDocument* remoteConfig = nullptr, const AccountService* accounts = nullptr);
  ~HttpServer();
  HttpServer(const HttpServer&) = delete;
  HttpServer& operator=(const HttpServer&) = delete;

  int Bind(const std::string& host, int port);
  bool Listen();
  void Stop();
  bool IsRunning() const;

 private:
  const CloudService& _service;
  const TelemetryService* _telemetry;
  RemoteConfigDocument* _remoteConfig;
  const AccountService* _accounts;
  HttpOptions _options;
  std::unique_ptr<httplib::Server> _http;
  int _listenSocket = -1;
};

}  // namespace server
