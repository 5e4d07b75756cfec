#include "server/HttpServer.h"

#include <httplib.h>

#include <sys/socket.h>

#include <condition_variable>
#include <cstdio>
#include <deque>
#include <mutex>
#include <thread>
#include <vector>

namespace server {
namespace {

class BoundedPool final : public httplib::TaskQueue {
 public:
  BoundedPool(std::size_t threads, std::size_t capacity) : _capacity(capacity ? capacity : 1) {
    for (std::size_t i = 0; i < (threads ? threads : 1); ++i) _workers.emplace_back([this] { Work(); });
  }
  ~BoundedPool() override { shutdown(); }

  void enqueue(std::function<void()> fn) override {
    std::unique_lock lock(_mutex);
    _space.wait(lock, [&] { return _jobs.size() < _capacity || _stopping; });
    // After shutdown the job still runs here, so its socket is closed rather than leaked.
    if (_stopping) {
      lock.unlock();
      fn();
      return;
    }
    _jobs.push_back(std::move(fn));
    _ready.notify_one();
  }

  void shutdown() override {
    {
      std::lock_guard lock(_mutex);
      if (_stopping && _workers.empty()) return;
      _stopping = true;
    }
    _ready.notify_all();
    _space.notify_all();
    for (auto& t : _workers) t.join();
    _workers.clear();
  }

 private:
  void Work() {
    for (;;) {
      std::function<void()> fn;
      {
        std::unique_lock lock(_mutex);
        _ready.wait(lock, [&] { return !_jobs.empty() || _stopping; });
        if (_jobs.empty()) return;
        fn = std::move(_jobs.front());
        _jobs.pop_front();
      }
      _space.notify_one();
      fn();
    }
  }

  std::size_t _capacity;
  std::mutex _mutex;
  std::condition_variable _ready;
  std::condition_variable _space;
  std::deque<std::function<void()>> _jobs;
  std::vector<std::thread> _workers;
  bool _stopping = false;
};

void Send(httplib::Response& res, const Answer& answer) {
  res.status = answer.status;
  if (answer.status == 401) res.set_header("WWW-Authenticate", "Bearer");
  if (answer.retryAfterSeconds > 0) res.set_header("Retry-After", std::to_string(answer.retryAfterSeconds));
  res.set_content(answer.body, "application/json");
}

thread_local std::chrono::steady_clock::time_point requestStart;

}  // namespace

HttpServer::HttpServer(const CloudService& service, HttpOptions options, const TelemetryService* telemetry,
                       RemoteConfigDocument* remoteConfig, const AccountService* accounts)
    : _service(service),
      _telemetry(telemetry),
      _remoteConfig(remoteConfig),
      _accounts(accounts),
      _options(std::move(options)),
      _http(std::make_unique<httplib::Server>()) {
  auto& http = *_http;
  const std::size_t threads = _options.threads;
  const std::size_t queue = _options.queue;
  http.new_task_queue = [threads, queue] { return new BoundedPool(threads, queue); };
  http.set_payload_max_length(_options.maxBodyBytes);
  http.set_read_timeout(_options.readTimeout);
  http.set_write_timeout(_options.writeTimeout);
  http.set_keep_alive_timeout(_options.keepAliveTimeout.count());
  http.set_keep_alive_max_count(1000);
  // Answers are small and written in pieces; waiting to coalesce them costs a delayed-ACK round each.
  http.set_tcp_nodelay(true);

  // The library listens with a backlog of 5, which drops the connects of a burst of clients (each then
  // retries a second later); the socket is kept here so Bind can raise it.
  http.set_socket_options([this](socket_t sock) {
    int yes = 1;
    ::setsockopt(sock, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
    _listenSocket = sock;
  });

  http.Get("/user_data/download", [this](const httplib::Request& req, httplib::Response& res) {
    std::optional<std::string> userId;
    if (req.has_param("userId")) userId = req.get_param_value("userId");
    Send(res, _service.Download(userId, req.get_header_value("Authorization")));
  });
  http.Post("/user_data/upload", [this](const httplib::Request& req, httplib::Response& res) {
    Send(res, _service.Upload(req.body, req.get_header_value("Authorization")));
  });

  if (_remoteConfig) {
    http.Get("/remote_config", [this](const httplib::Request&, httplib::Response& res) {
      _remoteConfig->ReloadIfChanged();
      res.status = 200;
      res.set_header("Cache-Control", "no-store");
      res.set_content(_remoteConfig->Body(), "application/json");
    });
  }
  if (_telemetry) {
    http.Post("/analytics/events", [this](const httplib::Request& req, httplib::Response& res) {
      Send(res, _telemetry->Receive(TelemetryStream::Analytics, req.body, req.get_header_value("Authorization"),
                                    req.remote_addr));
    });
    http.Post("/crash_reports", [this](const httplib::Request& req, httplib::Response& res) {
      Send(res, _telemetry->Receive(TelemetryStream::CrashReports, req.body, req.get_header_value("Authorization"),
                                    req.remote_addr));
    });
  }
  if (_accounts) {
    // Budgets go by the peer's address as the socket has it; behind a proxy that is the proxy's.
    http.Post("/account/create", [this](const httplib::Request& req, httplib::Response& res) {
      Send(res, _accounts->Create(req.body, req.remote_addr));
    });
    http.Post("/account/token", [this](const httplib::Request& req, httplib::Response& res) {
      Send(res, _accounts->Token(req.body, req.remote_addr));
    });
    http.Post("/account/link_code", [this](const httplib::Request& req, httplib::Response& res) {
      Send(res, _accounts->LinkCode(req.get_header_value("Authorization"), req.remote_addr));
    });
    http.Post("/account/link", [this](const httplib::Request& req, httplib::Response& res) {
      Send(res, _accounts->Link(req.body, req.remote_addr));
    });
    http.Post("/account/sign_out", [this](const httplib::Request& req, httplib::Response& res) {
      Send(res, _accounts->SignOut(req.get_header_value("Authorization")));
    });
    http.Post("/account/delete", [this](const httplib::Request& req, httplib::Response& res) {
      Send(res, _accounts->Delete(req.get_header_value("Authorization")));
    });
  }

  http.set_pre_routing_handler([](const httplib::Request&, httplib::Response&) {
    requestStart = std::chrono::steady_clock::now();
    return httplib::Server::HandlerResponse::Unhandled;
  });
  // Statuses the library answers itself (no route, body too large, unreadable request) get the same
  // JSON shape as ours; our own answers already have a body and are left alone.
  http.set_error_handler(httplib::Server::HandlerWithResponse([](const httplib::Request&, httplib::Response& res) {
    if (!res.body.empty()) return httplib::Server::HandlerResponse::Unhandled;
    Answer answer;
    switch (res.status) {
      case 404: answer = CloudService::Error(404, ErrorCode::NotFound, "no such endpoint"); break;
      case 405: answer = CloudService::Error(405, ErrorCode::NotFound, "method not allowed"); break;
      case 413: answer = CloudService::Error(413, ErrorCode::BodyTooLarge, "the body is too large"); break;
      default: answer = CloudService::Error(res.status, ErrorCode::MalformedRequest, "malformed request"); break;
    }
    res.set_content(answer.body, "application/json");
    return httplib::Server::HandlerResponse::Handled;
  }));
  if (_options.requestLog) {
    http.set_logger([log = _options.requestLog](const httplib::Request& req, const httplib::Response& res) {
      // Requests refused before routing (too large, unreadable) have no start time.
      char ms[32] = "-";
      if (requestStart != std::chrono::steady_clock::time_point{}) {
        const auto micros =
            std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - requestStart).count();
        std::snprintf(ms, sizeof ms, "%.2f", static_cast<double>(micros) / 1000.0);
      }
      requestStart = {};
      // The path only: the query carries the player id, the headers the token.
      log("[Server] " + req.method + " " + req.path + " " + std::to_string(res.status) + " " + ms + " ms");
    });
  }
}

HttpServer::~HttpServer() { Stop(); }

int HttpServer::Bind(const std::string& host, int port) {
  const int bound = port == 0 ? _http->bind_to_any_port(host) : (_http->bind_to_port(host, port) ? port : -1);
  if (bound > 0 && _listenSocket >= 0) ::listen(_listenSocket, 1024);
  return bound;
}

bool HttpServer::Listen() { return _http->listen_after_bind(); }

void HttpServer::Stop() {
  if (_http->is_running()) _http->stop();
}

bool HttpServer::IsRunning() const { return _http->is_running(); }

}  // namespace server
