#include "server/HttpServer.h"

#include <boost/asio.hpp>
#include <boost/beast/core/flat_buffer.hpp>
#include <boost/beast/http.hpp>

#include <algorithm>
#include <array>
#include <condition_variable>
#include <cstdio>
#include <deque>
#include <map>
#include <mutex>
#include <thread>
#include <unordered_map>

#if defined(__linux__)
#include <sched.h>
#endif

#include "server/Quota.h"

namespace server {

namespace asio = boost::asio;
namespace http = boost::beast::http;
using tcp = asio::ip::tcp;
using Clock = std::chrono::steady_clock;

namespace {

const char* Reason(int status) {
  switch (status) {
    case 100: return "Continue";
    case 200: return "OK";
    case 400: return "Bad Request";
    case 401: return "Unauthorized";
    case 404: return "Not Found";
    case 405: return "Method Not Allowed";
    case 408: return "Request Timeout";
    case 413: return "Payload Too Large";
    case 429: return "Too Many Requests";
    case 431: return "Request Header Fields Too Large";
    case 500: return "Internal Server Error";
    case 503: return "Service Unavailable";
    default: return "Status";
  }
}

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

std::string Decode(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (c == '+') {
      out += ' ';
    } else if (c == '%' && i + 2 < text.size() && HexDigit(text[i + 1]) >= 0 && HexDigit(text[i + 2]) >= 0) {
      out += static_cast<char>(HexDigit(text[i + 1]) * 16 + HexDigit(text[i + 2]));
      i += 2;
    } else {
      out += c;
    }
  }
  return out;
}

std::string_view View(boost::beast::string_view text) { return {text.data(), text.size()}; }

HttpReply Reply(Answer answer) { return HttpReply{std::move(answer), {}}; }

HttpReply ErrorReply(int status) {
  switch (status) {
    case 404: return Reply(CloudService::Error(404, ErrorCode::NotFound, "no such endpoint"));
    case 408: return Reply(CloudService::Error(408, ErrorCode::MalformedRequest, "the request came too slowly"));
    case 413: return Reply(CloudService::Error(413, ErrorCode::BodyTooLarge, "the body is too large"));
    case 431: return Reply(CloudService::Error(431, ErrorCode::MalformedRequest, "the header is too large"));
    default: return Reply(CloudService::Error(status, ErrorCode::MalformedRequest, "malformed request"));
  }
}

// The status line and header of an answer, into `out` (its capacity is kept from answer to answer);
// the body goes out after it as it is.
void SerializeHead(const HttpReply& reply, bool close, std::string& out) {
  const Answer& a = reply.answer;
  out.clear();
  out += "HTTP/1.1 ";
  out += std::to_string(a.status);
  out += ' ';
  out += Reason(a.status);
  out += "\r\nContent-Type: application/json\r\nContent-Length: ";
  out += std::to_string(a.body.size());
  out += "\r\n";
  if (a.status == 401) out += "WWW-Authenticate: Bearer\r\n";
  if (a.retryAfterSeconds > 0) {
    out += "Retry-After: ";
    out += std::to_string(a.retryAfterSeconds);
    out += "\r\n";
  }
  for (const auto& h : reply.headers) {
    out += h;
    out += "\r\n";
  }
  if (close) out += "Connection: close\r\n";
  out += "\r\n";
}

// Handlers wait on the storage; they run here, never on a thread that owns sockets.
class Workers {
 public:
  explicit Workers(std::size_t threads) {
    for (std::size_t i = 0; i < std::max<std::size_t>(threads, 1); ++i) _threads.emplace_back([this] { Work(); });
  }
  ~Workers() {
    {
      std::lock_guard lock(_mutex);
      _stopping = true;
    }
    _ready.notify_all();
    for (auto& t : _threads) t.join();
  }
  void Post(std::function<void()> job) {
    {
      std::lock_guard lock(_mutex);
      _jobs.push_back(std::move(job));
    }
    _ready.notify_one();
  }

 private:
  void Work() {
    for (;;) {
      std::function<void()> job;
      {
        std::unique_lock lock(_mutex);
        _ready.wait(lock, [&] { return !_jobs.empty() || _stopping; });
        if (_jobs.empty()) return;
        job = std::move(_jobs.front());
        _jobs.pop_front();
      }
      job();
    }
  }

  std::mutex _mutex;
  std::condition_variable _ready;
  std::deque<std::function<void()>> _jobs;
  std::vector<std::thread> _threads;
  bool _stopping = false;
};

using Parser = http::request_parser<http::string_body>;

void NewParser(std::optional<Parser>& parser, const HttpOptions& options) {
  parser.emplace();
  parser->header_limit(static_cast<std::uint32_t>(options.maxHeaderBytes));
  parser->body_limit(options.maxBodyBytes);
}

int ParseRefusal(const boost::system::error_code& ec) {
  return ec == http::error::body_limit ? 413 : ec == http::error::header_limit ? 431 : 400;
}

// The parser takes "gzip" and other codings as no body at all; behind a proxy that reads them
// otherwise, that is how one request hides inside another. 0: the header frames the body safely.
int FramingRefusal(const Parser& parser) {
  const auto& req = parser.get();
  const auto codings = req.count(http::field::transfer_encoding);
  if (codings > 1 || (codings == 1 && !boost::beast::iequals(req[http::field::transfer_encoding], "chunked"))) {
    return 400;
  }
  return 0;
}

// What a handler sees of a parsed message; the body moves out of it.
// The request's strings are assigned, not made anew, so a connection's request keeps its capacity.
void FillRequest(HttpRequest& request, Parser& parser, const std::string& address, const HttpOptions& options) {
  auto& msg = parser.get();
  request.method.assign(View(msg.method_string()));
  const std::string_view target = View(msg.target());
  const auto question = target.find('?');
  request.path.assign(target.substr(0, question));
  if (question != std::string_view::npos) {
    request.query.assign(target.substr(question + 1));
  } else {
    request.query.clear();
  }
  request.authorization.assign(View(msg[http::field::authorization]));
  request.body = std::move(msg.body());
  request.remoteAddress.assign(address);
  if (options.trustForwardedFor) {
    const std::string_view forwarded = View(msg["X-Forwarded-For"]);
    const auto comma = forwarded.rfind(',');
    std::string_view last = comma == std::string_view::npos ? forwarded : forwarded.substr(comma + 1);
    while (!last.empty() && last.front() == ' ') last.remove_prefix(1);
    while (!last.empty() && last.back() == ' ') last.remove_suffix(1);
    if (!last.empty() && last.size() <= 64) request.remoteAddress.assign(last);
  }
}

}  // namespace

FramedRequests FrameRequests(std::string_view bytes, const HttpOptions& options) {
  FramedRequests out;
  std::optional<Parser> parser;
  NewParser(parser, options);
  bool headerChecked = false;
  while (!bytes.empty()) {
    boost::system::error_code ec;
    const std::size_t used = parser->put(asio::buffer(bytes.data(), bytes.size()), ec);
    bytes.remove_prefix(std::min(used, bytes.size()));
    if (ec && ec != http::error::need_more) {
      out.refusal = ParseRefusal(ec);
      return out;
    }
    if (parser->is_header_done() && !headerChecked) {
      headerChecked = true;
      if ((out.refusal = FramingRefusal(*parser)) != 0) return out;
    }
    if (parser->is_done()) {
      FillRequest(out.requests.emplace_back(), *parser, "-", options);
      out.keepAlive = parser->get().keep_alive();
      if (!out.keepAlive) return out;
      NewParser(parser, options);
      headerChecked = false;
    } else if (used == 0) {
      break;  // needs bytes that are not there
    }
  }
  out.partial = parser->got_some();
  return out;
}

std::optional<std::string> HttpRequest::Param(std::string_view name) const {
  std::string_view rest = query;
  while (!rest.empty()) {
    const auto amp = rest.find('&');
    const std::string_view pair = rest.substr(0, amp);
    rest = amp == std::string_view::npos ? std::string_view() : rest.substr(amp + 1);
    const auto eq = pair.find('=');
    if (Decode(pair.substr(0, eq)) != name) continue;
    return eq == std::string_view::npos ? std::string() : Decode(pair.substr(eq + 1));
  }
  return std::nullopt;
}

class Connection;

// An answer made on another thread (a worker, a storage's writer or reader), on its way back to the
// connection's I/O thread; without a reply the connection's own _reply is set already.
struct Delivery {
  std::shared_ptr<Connection> connection;
  std::optional<HttpReply> reply;
};

// What one I/O thread owns. Its own io_context, so its connections need no strand and its handlers
// take no locks; its connections, whose deadlines one coarse sweep checks (no timer armed per
// request); and a mailbox for answers made elsewhere, so a batch of them costs the thread one
// wake-up, not one each.
struct Lane {
  Lane() : io(1), sweep(io) {}
  void Deliver(Delivery delivery);
  void Drain();

  asio::io_context io;
  asio::steady_timer sweep;
  std::optional<asio::executor_work_guard<asio::io_context::executor_type>> work;
  // Touched on this lane's thread only.
  std::vector<std::weak_ptr<Connection>> connections;
  std::mutex mailboxMutex;
  std::vector<Delivery> mailbox;
  bool drainPosted = false;
  std::vector<Delivery> delivering;  // this thread's: the mailbox taken out, capacity kept
};

class HttpServer::Front {
 public:
  explicit Front(HttpOptions options) : options(std::move(options)) {
    for (std::size_t i = 0; i < IoThreads(); ++i) lanes.push_back(std::make_unique<Lane>());
    acceptor.emplace(lanes.front()->io);
    retry.emplace(lanes.front()->io);
  }

  std::size_t IoThreads() const {
    if (options.ioThreads) return options.ioThreads;
    // Two per core this process may run on (a pinned server has fewer than the machine): a thread
    // waiting on a lock or the storage's read leaves its core to the other, and measured, two per
    // core answer about a fifth more than one.
    std::size_t cores = std::thread::hardware_concurrency();
#if defined(__linux__)
    cpu_set_t set;
    CPU_ZERO(&set);
    if (sched_getaffinity(0, sizeof set, &set) == 0) cores = static_cast<std::size_t>(CPU_COUNT(&set));
#endif
    return std::clamp<std::size_t>(2 * cores, 2, 8);
  }

  // How often a lane looks at its connections' deadlines: a deadline passes at most this late.
  std::chrono::milliseconds SweepEvery() const {
    const auto shortest =
        std::min({options.headerTimeout, options.bodyTimeout, options.writeTimeout, options.keepAliveTimeout});
    return std::clamp(shortest / 8, std::chrono::milliseconds(5), std::chrono::milliseconds(250));
  }
  void Sweep(Lane& lane);

  void Accept();
  void Admit(tcp::socket socket, Lane& lane);
  void Shutdown();
  void WaitForAnswers(Clock::time_point deadline);
  void Log(std::string_view method, std::string_view path, int status, Clock::time_point start) const;

  struct Route {
    Handler handler;
    Runs runs = Runs::OnWorker;
    QueuedHandler queued;  // instead of handler
  };
  // Looked up by the request's own strings, without building a key.
  struct RouteOrder {
    using is_transparent = void;
    template <class A, class B>
    bool operator()(const A& a, const B& b) const {
      const int method = std::string_view(a.first).compare(std::string_view(b.first));
      return method != 0 ? method < 0 : std::string_view(a.second) < std::string_view(b.second);
    }
  };
  const Route* Find(std::string_view method, std::string_view path) const {
    const auto it = routes.find(std::pair<std::string_view, std::string_view>(method, path));
    return it == routes.end() ? nullptr : &it->second;
  }

  // Counted per address while a connection lives.
  bool Enter(const std::string& address) {
    std::lock_guard lock(countsMutex);
    if (open >= options.maxConnections) return false;
    std::size_t& mine = perAddress[address];
    if (mine >= options.maxConnectionsPerAddress) {
      if (mine == 0) perAddress.erase(address);
      return false;
    }
    ++mine;
    ++open;
    return true;
  }
  void Leave(const std::string& address) {
    std::lock_guard lock(countsMutex);
    --open;
    if (--perAddress[address] == 0) perAddress.erase(address);
  }
  std::size_t Open() {
    std::lock_guard lock(countsMutex);
    return open;
  }

  HttpOptions options;
  std::map<std::pair<std::string, std::string>, Route, RouteOrder> routes;

  // Members go in reverse order: sockets before their io_context, the workers (whose jobs post to it)
  // first of all.
  std::mutex countsMutex;
  std::unordered_map<std::string, std::size_t> perAddress;
  std::size_t open = 0;
  std::mutex liveMutex;
  std::vector<std::weak_ptr<Connection>> live;
  std::vector<std::unique_ptr<Lane>> lanes;
  std::size_t nextLane = 0;  // the acceptor's: new connections go round the lanes
  // On the first lane.
  std::optional<tcp::acceptor> acceptor;
  std::optional<asio::steady_timer> retry;
  std::atomic<bool> running = false;
  std::atomic<bool> stopping = false;
  std::unique_ptr<Workers> workers;
  // Queued requests not answered yet: their answers go to the lanes, so those outlive them.
  std::atomic<std::size_t> queuedInFlight = 0;
};

// One client connection. Everything it does runs on its lane's thread; a handler's answer comes back
// there from a worker. While a request is handled nothing more is read, so pipelined requests wait in
// the buffer and are answered one after the other.
class Connection : public std::enable_shared_from_this<Connection> {
 public:
  Connection(HttpServer::Front& front, Lane& lane, tcp::socket socket, std::string address)
      : _front(front), _lane(lane), _socket(std::move(socket)), _address(std::move(address)) {}
  ~Connection() { _front.Leave(_address); }

  // On the lane's thread.
  void Start() {
    _lane.connections.push_back(weak_from_this());
    NewRequest();
    Arm(_front.options.headerTimeout);
    Parse();
  }

  // From the lane's sweep.
  void CheckDeadline(Clock::time_point now) {
    if (now < _deadline) return;
    _deadline = Clock::time_point::max();
    Deadline();
  }

  // An answer back from another thread, on the lane's thread.
  void Deliver(std::optional<HttpReply>& reply) {
    if (reply) _reply = std::move(*reply);
    Answer();
  }

  // From Stop: an idle or half-read connection goes now, one being answered after its answer.
  void Close() {
    asio::post(_socket.get_executor(), [self = shared_from_this()] {
      if (self->_phase == Phase::Handling || self->_phase == Phase::Writing) return;
      self->Drop();
    });
  }

 private:
  enum class Phase { Idle, Header, Body, Handling, Writing, Draining, Closed };

  void NewRequest() {
    NewParser(_parser, _front.options);
    _phase = Phase::Idle;
    _started = {};
  }

  // Only a time to compare: the lane's sweep finds it passed.
  void Arm(std::chrono::milliseconds limit) { _deadline = Clock::now() + limit; }
  void Disarm() { _deadline = Clock::time_point::max(); }

  // A deadline is for the whole header or body: bytes arriving do not move it.
  void Deadline() {
    switch (_phase) {
      case Phase::Header:
      case Phase::Body: Refuse(408); break;
      case Phase::Handling: break;
      default: Drop(); break;
    }
  }

  void Parse() {
    for (;;) {
      if (_buffer.size() == 0) {
        if (_parser->is_done()) break;
        return Read();
      }
      if (_phase == Phase::Idle) {
        _phase = Phase::Header;
        _started = Clock::now();
        Arm(_front.options.headerTimeout);
      }
      boost::system::error_code ec;
      const std::size_t used = _parser->put(_buffer.data(), ec);
      _buffer.consume(used);
      if (ec == http::error::need_more) {
        if (_parser->is_header_done() && _phase == Phase::Header && !HeaderDone()) return;
        return Read();
      }
      if (ec) return Refuse(ParseRefusal(ec));
      if (_parser->is_header_done() && _phase == Phase::Header && !HeaderDone()) return;
      if (_parser->is_done()) break;
    }
    Dispatch();
  }

  // Checks the framing once the header is in; false when the connection was refused or waits for
  // a 100 Continue to go out.
  bool HeaderDone() {
    _phase = Phase::Body;
    if (const int refusal = FramingRefusal(*_parser)) {
      Refuse(refusal);
      return false;
    }
    const auto& req = _parser->get();
    if (_parser->is_done()) return true;
    Arm(_front.options.bodyTimeout);
    if (boost::beast::iequals(req[http::field::expect], "100-continue")) {
      static const std::string kContinue = "HTTP/1.1 100 Continue\r\n\r\n";
      asio::async_write(_socket, asio::buffer(kContinue),
                        [self = shared_from_this()](boost::system::error_code ec, std::size_t) {
                          if (ec) return self->Drop();
                          self->Parse();
                        });
      return false;
    }
    return true;
  }

  void Read() {
    _socket.async_read_some(_buffer.prepare(8192),
                            [self = shared_from_this()](boost::system::error_code ec, std::size_t n) {
                              if (self->_phase == Phase::Closed) return;
                              // A refusal or a stop took over the connection.
                              if (self->_phase == Phase::Writing || self->_phase == Phase::Draining) return;
                              if (ec) return self->Drop();
                              self->_buffer.commit(n);
                              self->Parse();
                            });
  }

  void Dispatch() {
    _phase = Phase::Handling;
    Disarm();
    FillRequest(_request, *_parser, _address, _front.options);
    _keepAlive = _parser->get().keep_alive();
    _route = _front.Find(_request.method, _request.path);
    if (_route && _route->queued) return Queue();
    if (!_route || _route->runs == HttpServer::Runs::OnIoThread) {
      Run();
      return Answer();
    }
    // Nothing else touches the request or the reply while a worker has them: the connection reads
    // nothing more until the answer is back here.
    _front.workers->Post([self = shared_from_this()] {
      self->Run();
      self->_lane.Deliver({self, std::nullopt});
    });
  }

  void Queue() {
    ++_front.queuedInFlight;
    auto respond = [self = shared_from_this()](HttpReply reply) {
      HttpServer::Front& front = self->_front;
      self->_lane.Deliver({self, std::move(reply)});
      --front.queuedInFlight;
    };
    try {
      _route->queued(_request, std::move(respond));
    } catch (const std::exception&) {
      // It threw before it queued anything, so nothing else will answer.
      --_front.queuedInFlight;
      _reply = Reply(CloudService::Error(500, ErrorCode::StorageUnavailable, "internal error"));
      Answer();
    }
  }

  void Run() {
    try {
      _reply = _route ? _route->handler(_request) : ErrorReply(404);
    } catch (const std::exception&) {
      _reply = Reply(CloudService::Error(500, ErrorCode::StorageUnavailable, "internal error"));
    }
  }

  void Answer() {
    const bool close = !_keepAlive || _front.stopping;
    Write(close);
  }

  // The refusals the front makes itself: the answer, then the connection closes.
  void Refuse(int status) {
    Disarm();
    // A read may be waiting (a deadline came first); its bytes no longer matter.
    boost::system::error_code ignored;
    _socket.cancel(ignored);
    _request.method.clear();
    _request.path.clear();
    if (_parser && _parser->is_header_done()) {
      _request.method.assign(View(_parser->get().method_string()));
      const std::string_view target = View(_parser->get().target());
      _request.path.assign(target.substr(0, target.find('?')));
    }
    // Refused before it was read whole: no time in the log.
    _started = {};
    _reply = ErrorReply(status);
    Write(true);
  }

  // Sends _reply, logs it, then reads the next request or closes.
  void Write(bool close) {
    _phase = Phase::Writing;
    SerializeHead(_reply, close, _head);
    Arm(_front.options.writeTimeout);
    const std::array<asio::const_buffer, 2> buffers{asio::buffer(_head), asio::buffer(_reply.answer.body)};
    asio::async_write(_socket, buffers, [self = shared_from_this(), close](boost::system::error_code ec, std::size_t) {
      if (self->_phase == Phase::Closed) return;
      self->_front.Log(self->_request.method, self->_request.path, self->_reply.answer.status, self->_started);
      if (ec) return self->Drop();
      if (close) return self->Linger();
      self->NewRequest();
      self->Arm(self->_front.options.keepAliveTimeout);
      self->Parse();
    });
  }

  // Closing with unread bytes from the client resets the connection, which can destroy the answer
  // before the client reads it: send our end's FIN, read and discard for a while, then close.
  void Linger() {
    _phase = Phase::Draining;
    boost::system::error_code ignored;
    _socket.shutdown(tcp::socket::shutdown_send, ignored);
    Arm(std::chrono::milliseconds(1000));
    Drain();
  }
  void Drain() {
    _socket.async_read_some(_buffer.prepare(8192),
                            [self = shared_from_this()](boost::system::error_code ec, std::size_t n) {
                              if (self->_phase == Phase::Closed) return;
                              if (ec || (self->_drained += n) > 1024 * 1024) return self->Drop();
                              self->_buffer.consume(self->_buffer.size());
                              self->Drain();
                            });
  }

  void Drop() {
    if (_phase == Phase::Closed) return;
    _phase = Phase::Closed;
    Disarm();
    boost::system::error_code ignored;
    _socket.shutdown(tcp::socket::shutdown_both, ignored);
    _socket.close(ignored);
  }

  HttpServer::Front& _front;
  Lane& _lane;
  tcp::socket _socket;
  Clock::time_point _deadline = Clock::time_point::max();
  std::string _address;
  boost::beast::flat_buffer _buffer;
  std::optional<Parser> _parser;
  Phase _phase = Phase::Idle;
  bool _keepAlive = true;
  std::size_t _drained = 0;
  Clock::time_point _started;
  // Kept from request to request, so their strings keep their capacity.
  HttpRequest _request;
  const HttpServer::Front::Route* _route = nullptr;
  HttpReply _reply;
  std::string _head;
};

void Lane::Deliver(Delivery delivery) {
  bool post = false;
  {
    std::lock_guard lock(mailboxMutex);
    mailbox.push_back(std::move(delivery));
    post = !std::exchange(drainPosted, true);
  }
  if (post) asio::post(io, [this] { Drain(); });
}

void Lane::Drain() {
  {
    std::lock_guard lock(mailboxMutex);
    delivering.swap(mailbox);
    drainPosted = false;
  }
  for (auto& d : delivering) d.connection->Deliver(d.reply);
  delivering.clear();
}

void HttpServer::Front::Sweep(Lane& lane) {
  const auto now = Clock::now();
  auto& all = lane.connections;
  for (std::size_t i = 0; i < all.size();) {
    if (auto connection = all[i].lock()) {
      connection->CheckDeadline(now);
      ++i;
    } else {
      all[i] = std::move(all.back());
      all.pop_back();
    }
  }
  lane.sweep.expires_at(now + SweepEvery());
  lane.sweep.async_wait([this, &lane](boost::system::error_code ec) {
    if (!ec) Sweep(lane);
  });
}

void HttpServer::Front::Log(std::string_view method, std::string_view path, int status, Clock::time_point start) const {
  if (!options.requestLog) return;
  // Requests refused before they were read whole have no time.
  char ms[32] = "-";
  if (start != Clock::time_point{}) {
    const auto micros = std::chrono::duration_cast<std::chrono::microseconds>(Clock::now() - start).count();
    std::snprintf(ms, sizeof ms, "%.2f", static_cast<double>(micros) / 1000.0);
  }
  // The path only: the query carries the player id, the headers the token.
  std::string line;
  line.reserve(32 + method.size() + path.size());
  line += "[Server] ";
  line += method.empty() ? std::string_view("-") : method;
  line += ' ';
  line += path.empty() ? std::string_view("-") : path;
  line += ' ';
  line += std::to_string(status);
  line += ' ';
  line += ms;
  line += " ms";
  options.requestLog(line);
}

void HttpServer::Front::Accept() {
  Lane& lane = *lanes[nextLane];
  nextLane = (nextLane + 1) % lanes.size();
  acceptor->async_accept(lane.io, [this, &lane](boost::system::error_code ec, tcp::socket socket) {
    if (stopping || !acceptor->is_open()) return;
    if (ec) {
      // Out of descriptors or memory for a moment: try again shortly rather than spin.
      retry->expires_after(std::chrono::milliseconds(50));
      retry->async_wait([this](boost::system::error_code) {
        if (!stopping) Accept();
      });
      return;
    }
    Admit(std::move(socket), lane);
    Accept();
  });
}

void HttpServer::Front::Admit(tcp::socket socket, Lane& lane) {
  boost::system::error_code ec;
  const auto remote = socket.remote_endpoint(ec);
  if (ec) return;
  auto address = remote.address();
  if (address.is_v6() && address.to_v6().is_v4_mapped()) address = address.to_v6().to_v4();
  std::string name = address.to_string();
  if (!Enter(name)) {
    socket.close(ec);
    return;
  }
  socket.set_option(tcp::no_delay(true), ec);
  auto connection = std::make_shared<Connection>(*this, lane, std::move(socket), std::move(name));
  {
    std::lock_guard lock(liveMutex);
    // Forget the gone ones now and then, so the list stays the size of the open connections.
    if (live.size() >= 64 && live.size() >= 2 * Open()) {
      std::erase_if(live, [](const std::weak_ptr<Connection>& w) { return w.expired(); });
    }
    live.push_back(connection);
  }
  asio::post(lane.io, [connection = std::move(connection)] { connection->Start(); });
}

void HttpServer::Front::Shutdown() {
  boost::system::error_code ignored;
  acceptor->close(ignored);
  retry->cancel();
  std::vector<std::weak_ptr<Connection>> all;
  {
    std::lock_guard lock(liveMutex);
    all.swap(live);
  }
  for (auto& weak : all) {
    if (auto connection = weak.lock()) connection->Close();
  }
  WaitForAnswers(Clock::now() + options.keepAliveTimeout);
}

// Answers in progress get until the deadline to go out; then everything stops.
void HttpServer::Front::WaitForAnswers(Clock::time_point deadline) {
  if (Open() == 0 || Clock::now() >= deadline) {
    for (auto& lane : lanes) {
      lane->work.reset();
      lane->io.stop();
    }
    return;
  }
  retry->expires_after(std::chrono::milliseconds(10));
  retry->async_wait([this, deadline](boost::system::error_code) { WaitForAnswers(deadline); });
}

HttpServer::HttpServer(const CloudService& service, HttpOptions options, const TelemetryService* telemetry,
                       RemoteConfigDocument* remoteConfig, const AccountService* accounts, RequestQuota* quota)
    : _service(service),
      _telemetry(telemetry),
      _remoteConfig(remoteConfig),
      _accounts(accounts),
      _quota(quota),
      _front(std::make_unique<Front>(options)) {
  // A download from a local file answers quicker than a hand-off to a worker and back.
  if (_service.QueuesReads()) {
    // The checks run here; the read waits in the storage's queue, batched with others, not on a worker.
    HandleQueued("GET", "/user_data/download", [this](const HttpRequest& req, const Respond& respond) {
      OffTheIoThreadIfWaiting(req, respond, [this, &req, respond] {
        _service.DownloadQueued(req.Param("userId"), req.authorization,
                                [respond](Answer answer) { respond(Reply(std::move(answer))); });
      });
    });
  } else {
    Handle(
        "GET", "/user_data/download",
        [this](const HttpRequest& req) { return Reply(_service.Download(req.Param("userId"), req.authorization)); },
        _service.QuickReads() ? Runs::OnIoThread : Runs::OnWorker);
  }
  if (_service.QueuesUpdates()) {
    // The checks and the JSON work run here; the write waits in the storage's queue, not on a worker.
    HandleQueued("POST", "/user_data/upload", [this](const HttpRequest& req, const Respond& respond) {
      OffTheIoThreadIfWaiting(req, respond, [this, &req, respond] {
        _service.UploadQueued(req.body, req.authorization,
                              [respond](Answer answer) { respond(Reply(std::move(answer))); });
      });
    });
  } else {
    Handle("POST", "/user_data/upload",
           [this](const HttpRequest& req) { return Reply(_service.Upload(req.body, req.authorization)); });
  }
  if (_remoteConfig) {
    Handle(
        "GET", "/remote_config",
        [this](const HttpRequest&) {
          _remoteConfig->ReloadIfChanged();
          return HttpReply{Answer{200, _remoteConfig->Body()}, {"Cache-Control: no-store"}};
        },
        Runs::OnIoThread);
  }
  if (_telemetry) {
    // The address is counted before anything is read of the body; the sender's identity inside.
    auto receive = [this](TelemetryStream stream) {
      return [this, stream](const HttpRequest& req) {
        if (_quota) {
          if (const int wait = _quota->TakeAddress(req.remoteAddress)) return Reply(CloudService::TooMany(wait));
        }
        return Reply(_telemetry->Receive(stream, req.body, req.authorization, req.remoteAddress));
      };
    };
    Handle("POST", "/analytics/events", receive(TelemetryStream::Analytics));
    Handle("POST", "/crash_reports", receive(TelemetryStream::CrashReports));
  }
  if (_accounts) {
    // Budgets go by the peer's address: the socket's, or the proxy's X-Forwarded-For when it is ours.
    Handle("POST", "/account/create",
           [this](const HttpRequest& req) { return Reply(_accounts->Create(req.body, req.remoteAddress)); });
    Handle("POST", "/account/token",
           [this](const HttpRequest& req) { return Reply(_accounts->Token(req.body, req.remoteAddress)); });
    Handle("POST", "/account/link_code",
           [this](const HttpRequest& req) { return Reply(_accounts->LinkCode(req.authorization, req.remoteAddress)); });
    Handle("POST", "/account/link",
           [this](const HttpRequest& req) { return Reply(_accounts->Link(req.body, req.remoteAddress)); });
    Handle("POST", "/account/sign_out",
           [this](const HttpRequest& req) { return Reply(_accounts->SignOut(req.authorization)); });
    Handle("POST", "/account/delete",
           [this](const HttpRequest& req) { return Reply(_accounts->Delete(req.authorization)); });
  }
}

HttpServer::~HttpServer() { Stop(); }

void HttpServer::OffTheIoThreadIfWaiting(const HttpRequest& req, const Respond& respond, std::function<void()> start) {
  if (!_service.AuthenticationWaits(req.authorization)) return start();
  // The request stays as it is until answered (its connection reads nothing more meanwhile), and
  // respond keeps the connection.
  _front->workers->Post([start = std::move(start), respond] {
    try {
      start();
    } catch (const std::exception&) {
      // It threw before it queued anything, so nothing else will answer.
      respond(Reply(CloudService::Error(500, ErrorCode::StorageUnavailable, "internal error")));
    }
  });
}

void HttpServer::HandleQueued(std::string method, std::string path, QueuedHandler handler) {
  _front->routes[{std::move(method), std::move(path)}] = Front::Route{{}, Runs::OnIoThread, std::move(handler)};
}

void HttpServer::Handle(std::string method, std::string path, Handler handler, Runs runs) {
  _front->routes[{std::move(method), std::move(path)}] = Front::Route{std::move(handler), runs};
}

int HttpServer::Bind(const std::string& host, int port) {
  if (port < 0 || port > 65535) return -1;
  boost::system::error_code ec;
  auto address = asio::ip::make_address(host, ec);
  if (ec) {
    tcp::resolver resolver(_front->lanes.front()->io);
    const auto found = resolver.resolve(host, "", ec);
    if (ec || found.empty()) return -1;
    address = found.begin()->endpoint().address();
  }
  auto& acceptor = *_front->acceptor;
  const tcp::endpoint endpoint(address, static_cast<unsigned short>(port));
  acceptor.open(endpoint.protocol(), ec);
  if (!ec) acceptor.set_option(tcp::acceptor::reuse_address(true), ec);
  if (!ec) acceptor.bind(endpoint, ec);
  if (!ec) acceptor.listen(1024, ec);
  if (ec) {
    acceptor.close(ec);
    return -1;
  }
  return acceptor.local_endpoint().port();
}

bool HttpServer::Listen() {
  Front& f = *_front;
  if (!f.acceptor->is_open() || f.stopping) return false;
  f.running = true;
  f.workers = std::make_unique<Workers>(f.options.threads);
  for (auto& lane : f.lanes) {
    lane->work.emplace(lane->io.get_executor());
    asio::post(lane->io, [&f, &lane = *lane] { f.Sweep(lane); });
  }
  asio::post(f.acceptor->get_executor(), [&f] { f.Accept(); });
  std::vector<std::thread> threads;
  for (std::size_t i = 1; i < f.lanes.size(); ++i) threads.emplace_back([&lane = *f.lanes[i]] { lane.io.run(); });
  f.lanes.front()->io.run();
  for (auto& t : threads) t.join();
  // Jobs still with the workers finish, and queued writes are answered; those answers have nowhere
  // to go and are dropped.
  f.workers.reset();
  while (f.queuedInFlight > 0) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  f.running = false;
  return true;
}

void HttpServer::Stop() {
  Front& f = *_front;
  if (f.stopping.exchange(true)) return;
  // Runs once Listen runs the loop, however the two race.
  asio::post(f.acceptor->get_executor(), [&f] { f.Shutdown(); });
}

bool HttpServer::IsRunning() const { return _front->running; }

}  // namespace server
