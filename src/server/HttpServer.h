#pragma once
// The game's services over HTTP: GET /user_data/download and POST /user_data/upload (cloud save), and,
// when given, GET /remote_config, POST /analytics/events, POST /crash_reports and the account
// endpoints POST /account/... (AccountService.h); one log line per request (method, path, status,
// time; never the query, the body or the Authorization header).
//
// The front is event-driven (a few I/O threads, each with its own event loop, own every connection;
// handlers that wait run on a fixed pool of workers, quick ones on the I/O thread), so a connection
// that sends slowly costs a socket, never a thread. Each request has whole deadlines, not per-byte
// ones: its header must be complete within headerTimeout of its first byte, its body within
// bodyTimeout of the header's end; each I/O thread looks at its connections' deadlines a few times a
// second (at most 250 ms, and an eighth of the shortest limit, apart). Framing is strict: a body is at most
// maxBodyBytes however it is sent (413), conflicting Content-Length or a Transfer-Encoding other
// than "chunked" is refused (400), pipelined requests are answered in order.
//
//   server::HttpServer http(service, {});
//   int port = http.Bind("127.0.0.1", 8080);   // 0 picks a free port; -1: failed
//   http.Listen();                              // blocks until Stop() from another thread
#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "server/AccountService.h"
#include "server/CloudService.h"
#include "server/RemoteConfigDocument.h"
#include "server/TelemetryService.h"

namespace server {

class RequestQuota;

struct HttpOptions {
  // Workers that run the handlers that wait (a networked storage, accounts, telemetry); a request
  // waits for a free one. Downloads and uploads on SQLite need none.
  std::size_t threads = 64;
  // Threads that read and write sockets; 0: two per core the process may run on, 2 to 8.
  std::size_t ioThreads = 0;
  std::size_t maxBodyBytes = 64 * 1024;
  std::size_t maxHeaderBytes = 16 * 1024;
  // From a request's first byte to its header's end, and from there to its body's end.
  std::chrono::milliseconds headerTimeout{10000};
  std::chrono::milliseconds bodyTimeout{10000};
  // Writing one answer.
  std::chrono::milliseconds writeTimeout{5000};
  // An idle kept-alive connection waiting for its next request; also how long a stop waits for
  // answers in progress.
  std::chrono::milliseconds keepAliveTimeout{2000};
  // Open connections in all and from one address; past either, a new connection is closed at once.
  std::size_t maxConnections = 16384;
  std::size_t maxConnectionsPerAddress = 256;
  // Behind our own proxy: the client's address is the last one of X-Forwarded-For (the proxy's
  // own addition), not the connection's. Never set when clients can reach the server directly.
  bool trustForwardedFor = false;
  // Receives each request's log line; empty: no request log.
  std::function<void(const std::string&)> requestLog;
};

// A request as a handler sees it: the header fields a handler may need and the whole body.
struct HttpRequest {
  std::string method;
  std::string path;
  std::string query;  // after '?', still encoded
  std::string body;
  std::string authorization;
  std::string remoteAddress;
  // The decoded value of a query parameter ('+' is a space), or none when absent.
  std::optional<std::string> Param(std::string_view name) const;
};

struct HttpReply {
  Answer answer;
  // Extra header lines, each "Name: value".
  std::vector<std::string> headers;
};

// How the front reads raw bytes, without a socket (tests and fuzzing): the requests they frame, in
// order, until a refusal (its status, 0 for none) or a request asking to close. partial: the bytes end
// inside a request.
struct FramedRequests {
  std::vector<HttpRequest> requests;
  int refusal = 0;
  bool keepAlive = true;
  bool partial = false;
};
FramedRequests FrameRequests(std::string_view bytes, const HttpOptions& options);

class HttpServer {
 public:
  using Handler = std::function<HttpReply(const HttpRequest&)>;
  // Where a route's handler runs: on a worker (it may wait on the storage or the network), or on the
  // I/O thread that read the request (it answers at once: no waiting, no hand-off between threads).
  enum class Runs { OnWorker, OnIoThread };

  HttpServer(const CloudService& service, HttpOptions options, const TelemetryService* telemetry = nullptr,
             RemoteConfigDocument* remoteConfig = nullptr, const AccountService* accounts = nullptr,
             RequestQuota* quota = nullptr);
  ~HttpServer();
  HttpServer(const HttpServer&) = delete;
  HttpServer& operator=(const HttpServer&) = delete;

  // Adds a route before Listen; a later one for the same method and path replaces the earlier.
  void Handle(std::string method, std::string path, Handler handler, Runs runs = Runs::OnWorker);
  // A route that starts its work on the I/O thread and answers later from any thread, once, through
  // `respond` (a write queued with the storage: no worker waits for it).
  using Respond = std::function<void(HttpReply)>;
  using QueuedHandler = std::function<void(const HttpRequest&, Respond respond)>;
  void HandleQueued(std::string method, std::string path, QueuedHandler handler);

  int Bind(const std::string& host, int port);
  bool Listen();
  void Stop();
  bool IsRunning() const;

  // The front's machinery, apart from the routes.
  class Front;

 private:
  // Runs `start` (a queued route's beginning) here, or on a worker when checking the request's token
  // would wait on the storage, so an I/O thread never waits for a database round trip.
  void OffTheIoThreadIfWaiting(const HttpRequest& req, const Respond& respond, std::function<void()> start);

  const CloudService& _service;
  const TelemetryService* _telemetry;
  RemoteConfigDocument* _remoteConfig;
  const AccountService* _accounts;
  RequestQuota* _quota;
  std::unique_ptr<Front> _front;
};

}  // namespace server
