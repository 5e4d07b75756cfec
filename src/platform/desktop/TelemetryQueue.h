#pragma once
// Reports on their way to tessel-server (analytics events, crash-report lines): queued in memory by
// the caller, mirrored to a bounded file by a worker thread (or timers, without threads) so they survive a restart, and
// sent in batches as one POST while sending is on (what arrives within `gather` of the first report goes together, and
// one batch at a time is in flight). Past the bound the oldest reports go first. Push only takes a lock and appends, so
// the frame never waits for a disk or the network.
//
//   platform::TelemetryQueue queue(&web, {.url = base + "/analytics/events", .file = root / "analytics.jsonl"});
//   queue.SetSending(true);                       // after consent, when the services have started
//   queue.Push({{"name", "win_game"}});
//
// A batch is {"installId": id, "items": [...]} with "Authorization: Bearer <token>" when a token is
// set; the install id is sent only when there is no token. Only a 2xx answer removes what it carried,
// so a batch in flight when the app stops is sent again at the next start. A server that does not
// answer is one warning per outage: retries wait longer each time (SendBackoff) and stay quiet.
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include <nlohmann/json.hpp>

#include "platform/Web.h"

namespace platform {

// Whether a server takes what is sent to it, shared by the queues that send there, so that an outage
// is one warning however many queues and retries meet it, and its end one line. Thread-safe.
class OutageNotice {
 public:
  // A send failed (status 0: no answer at all). Says so when the server was taking reports until now.
  void Failed(const std::string& url, long status, const std::string& error);
  // A send went through. Says so when it ends an outage.
  void Succeeded(const std::string& url);
  bool Down() const;
  // Outages seen since this was made.
  std::size_t Outages() const;

 private:
  mutable std::mutex _mutex;
  bool _down = false;
  std::size_t _outages = 0;
  std::size_t _failedSends = 0;
};

// When a queue tries again after failed sends: after `first`, then twice as long each time up to `max`;
// a success starts over. The caller holds any lock.
class SendBackoff {
 public:
  using Clock = std::chrono::steady_clock;
  SendBackoff(std::chrono::milliseconds first, std::chrono::milliseconds max) : _first(first), _max(max) {}
  // The time the next try may go.
  Clock::time_point Failed(Clock::time_point now);
  void Succeeded() { _failures = 0; }
  std::size_t Failures() const { return _failures; }

 private:
  std::chrono::milliseconds _first;
  std::chrono::milliseconds _max;
  std::size_t _failures = 0;
};

class TelemetryQueue {
 public:
  struct Options {
    std::string url;             // empty: nothing is sent
    std::filesystem::path file;  // empty: memory only
    std::size_t maxItems = 2000;
    std::size_t batchSize = 200;
    std::chrono::milliseconds interval{1000};  // between disk writes; the first retry waits 5x this
    // Retries of a server that keeps failing wait twice as long each time, up to this.
    std::chrono::milliseconds retryMax{std::chrono::minutes(5)};
    // Shared by the queues of one server; empty: the queue has its own.
    std::shared_ptr<OutageNotice> outage;
    // Reports pushed within this time of each other travel in one batch.
    std::chrono::milliseconds gather{100};
    // At destruction, how long to go on sending what is left (0: leave it on disk for the next start).
    // Needs a web service that answers off the main thread, since the main thread is the one waiting.
    std::chrono::milliseconds drainOnStop{0};
    // Runs `work` on the calling thread after `delay`. When set the queue has no worker thread: its
    // writes and sends happen in these calls. A build without threads uses the page's timers.
    std::function<void(std::chrono::milliseconds delay, std::function<void()> work)> schedule;
  };

  TelemetryQueue(IWeb* web, Options options);
  ~TelemetryQueue();
  TelemetryQueue(const TelemetryQueue&) = delete;
  TelemetryQueue& operator=(const TelemetryQueue&) = delete;

  void Push(nlohmann::json item);
  void SetSending(bool enabled);
  bool Sending() const;
  void SetIdentity(std::string token, std::string installId);

  std::size_t Size() const;
  std::size_t Dropped() const;
  // Reports the server acknowledged.
  std::size_t Delivered() const;
  // Batches sent that did not go through.
  std::size_t FailedSends() const;
  // Wakes the worker now instead of at the next interval.
  void Poke();
  // Blocks until the file holds what the memory holds (tests, shutdown).
  void WriteNow();

 private:
  struct Item {
    std::uint64_t seq;
    nlohmann::json value;
  };
  void Run();
  // Without a worker: one pass of Run's loop, and the timer for the next one when there is work.
  void Pump();
  void SchedulePump();
  // Tells the worker, or the timers, that there is something new.
  void Notify();
  void Load();
  void Write(std::unique_lock<std::mutex>& lock);
  void SendBatch(std::unique_lock<std::mutex>& lock);
  void Answered(std::uint64_t lastSeq, std::size_t count, const WebResponse& response);

  // Answers may arrive after the queue is gone; they find it through this.
  struct Guard {
    std::mutex mutex;
    TelemetryQueue* queue = nullptr;
  };
  std::shared_ptr<Guard> _guard = std::make_shared<Guard>();

  IWeb* _web;
  Options _options;
  mutable std::mutex _mutex;
  std::condition_variable _wake;
  std::deque<Item> _items;
  std::uint64_t _nextSeq = 1;
  bool _dirty = false;
  bool _sending = false;
  bool _inFlight = false;
  bool _stop = false;
  std::chrono::steady_clock::time_point _retryAt{};
  std::chrono::steady_clock::time_point _sendAt{};  // set by the first push since the last send
  bool _sendAtSet = false;
  bool _draining = false;
  bool _failed = false;
  std::size_t _dropped = 0;
  std::size_t _delivered = 0;
  std::size_t _failedSends = 0;
  SendBackoff _backoff;
  std::string _token;
  std::string _installId;
  bool _pumpSet = false;
  std::chrono::steady_clock::time_point _pumpAt{};
  std::thread _worker;
};

// The install's anonymous id (32 hex digits) kept in `file`, made on first use.
std::string LoadOrCreateInstallId(const std::filesystem::path& file);

}  // namespace platform
