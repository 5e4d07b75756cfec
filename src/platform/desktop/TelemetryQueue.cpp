/*
 * Queues JSON items in memory, mirrors them to a file and posts them in batches, one batch in
 * flight at a time. Either a worker thread (Run) or passes booked with a supplied scheduler
 * (SchedulePump and Pump) decide when to send and write. Items stay queued until Answered sees a
 * 2xx status; a failure sets a retry time that grows with each further failure. Queue state is
 * guarded by _mutex, which is released around file writes and sends. Callbacks reach the queue
 * through _guard, whose mutex is taken before _mutex.
 */
#include "platform/desktop/TelemetryQueue.h"

#include <algorithm>
#include <random>
#include <sstream>

#ifdef __EMSCRIPTEN__
#include <emscripten.h>
#endif

#include "base/Log.h"
#include "platform/Files.h"
#include "platform/Threads.h"

namespace platform {
namespace {

// Text from logs may hold broken UTF-8; it is replaced, not thrown over.
std::string Dump(const nlohmann::json& value) {
  // Indent -1 keeps the value on a single line, which the queue file relies on: Load reads one
  // item per line.
  return value.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

#ifdef __EMSCRIPTEN__
// The page's setTimeout.
void PageTimer(std::chrono::milliseconds delay, std::function<void()> work) {
  // The C callback takes only a void pointer, so the work moves to the heap and the callback takes
  // ownership, freeing it after the run.
  auto* held = new std::function<void()>(std::move(work));
  emscripten_async_call(
      [](void* p) {
        std::unique_ptr<std::function<void()>> w(static_cast<std::function<void()>*>(p));
        (*w)();
      },
      held, static_cast<int>(delay.count()));
}
#endif

}  // namespace

// Logs only the first failure of an outage, and Succeeded logs its end: three failures and then a
// success give one warning and one message saying 3 failed sends. Queues given the same notice
// share this state, hence the mutex.
void OutageNotice::Failed(const std::string& url, long status, const std::string& error) {
  std::lock_guard lock(_mutex);
  ++_failedSends;
  if (_down) return;
  _down = true;
  ++_outages;
  if (status == 0) {
    base::Log::Warning("[Telemetry] {0} does not answer ({1}); reports stay queued and are retried less and less often",
                       url, error);
  } else {
    base::Log::Warning(
        "[Telemetry] {0} refused a batch ({1} {2}); reports stay queued and are retried less and less often", url,
        status, error);
  }
}

void OutageNotice::Succeeded(const std::string& url) {
  std::lock_guard lock(_mutex);
  if (!_down) return;
  base::Log::Info("[Telemetry] {0} takes reports again, after {1} failed sends", url, _failedSends);
  _down = false;
  _failedSends = 0;
}

bool OutageNotice::Down() const {
  std::lock_guard lock(_mutex);
  return _down;
}

std::size_t OutageNotice::Outages() const {
  std::lock_guard lock(_mutex);
  return _outages;
}

// Doubles the wait for each earlier failure, up to _max. With a first wait of 5 s and a maximum of
// 30 s the waits are 5, 10, 20, 30, 30. The loop stops at _max, so a long run of failures cannot
// overflow the duration.
SendBackoff::Clock::time_point SendBackoff::Failed(Clock::time_point now) {
  auto wait = _first;
  for (std::size_t i = 0; i < _failures && wait < _max; ++i) wait *= 2;
  ++_failures;
  return now + std::min(wait, _max);
}

TelemetryQueue::TelemetryQueue(IWeb* web, Options options)
    : _web(web), _options(std::move(options)), _backoff(_options.interval * 5, _options.retryMax) {
  // With a bound of 0 Push would discard each item at once, and with a batch size of 0 SendBatch
  // would index before the first item.
  if (_options.maxItems == 0) _options.maxItems = 1;
  if (_options.batchSize == 0) _options.batchSize = 1;
  if (!_options.outage) _options.outage = std::make_shared<OutageNotice>();
  _guard->queue = this;
  // Runs before a worker or a scheduled pass exists, so it needs no lock.
  Load();
#ifdef __EMSCRIPTEN__
  if (!_options.schedule && !HasThreads()) _options.schedule = PageTimer;
#endif
  if (_options.schedule)
    SchedulePump();
  else
    _worker = std::thread([this] { Run(); });
}

TelemetryQueue::~TelemetryQueue() {
  {
    std::unique_lock lock(_mutex);
    // Without a worker nothing could send while this waits: what is left goes at the next start.
    if (_worker.joinable() && _options.drainOnStop.count() > 0 && _sending && _web && !_options.url.empty() &&
        !_items.empty()) {
      // Draining makes the worker treat items as due at once. Clearing _failed and _retryAt gives
      // the server a fresh chance, and the first new failure or the time limit ends the wait.
      _draining = true;
      _failed = false;
      _retryAt = {};
      _wake.notify_all();
      _wake.wait_for(lock, _options.drainOnStop, [&] { return (_items.empty() && !_inFlight) || _failed; });
    }
  }
  {
    // Detached only after the drain, which still needs its answers. Taking the guard's mutex waits
    // for an answer being handled now; later ones find null and do nothing.
    std::lock_guard lock(_guard->mutex);
    _guard->queue = nullptr;
  }
  {
    std::lock_guard lock(_mutex);
    _stop = true;
  }
  _wake.notify_all();
  if (_worker.joinable()) {
    _worker.join();
  } else {
    std::unique_lock lock(_mutex);
    if (_dirty) Write(lock);
  }
}

void TelemetryQueue::Load() {
  if (_options.file.empty() || !Files::Exists(_options.file)) return;
  try {
    std::istringstream lines(Files::ReadText(_options.file));
    std::string line;
    std::size_t bad = 0;
    while (std::getline(lines, line)) {
      if (line.empty()) continue;
      // With exceptions turned off a broken line comes back as discarded, so it costs only itself
      // and not the rest of the file.
      auto value = nlohmann::json::parse(line, nullptr, false);
      if (value.is_discarded()) {
        ++bad;
        continue;
      }
      _items.push_back({_nextSeq++, std::move(value)});
      if (_items.size() > _options.maxItems) _items.pop_front();
    }
    if (bad) base::Log::Warning("[Telemetry] {0} unreadable lines dropped from {1}", bad, _options.file.string());
  } catch (const std::exception& e) {
    base::Log::Warning("[Telemetry] Cannot read {0}: {1}", _options.file.string(), e.what());
  }
}

void TelemetryQueue::Push(nlohmann::json item) {
  {
    std::lock_guard lock(_mutex);
    _items.push_back({_nextSeq++, std::move(item)});
    if (_items.size() > _options.maxItems) {
      _items.pop_front();
      ++_dropped;
    }
    _dirty = true;
    // A gathering time that is already set stays as it is, so a steady stream of pushes cannot
    // keep postponing the batch.
    if (_sendAtSet) return;
    _sendAtSet = true;
    _sendAt = std::chrono::steady_clock::now() + _options.gather;
  }
  Notify();
}

void TelemetryQueue::SetSending(bool enabled) {
  {
    std::lock_guard lock(_mutex);
    _sending = enabled;
  }
  Notify();
}

bool TelemetryQueue::Sending() const {
  std::lock_guard lock(_mutex);
  return _sending;
}

// Read when a batch is built, so a change applies from the next batch and not to one in flight.
void TelemetryQueue::SetIdentity(std::string token, std::string installId) {
  std::lock_guard lock(_mutex);
  _token = std::move(token);
  _installId = std::move(installId);
}

std::size_t TelemetryQueue::Size() const {
  std::lock_guard lock(_mutex);
  return _items.size();
}

std::size_t TelemetryQueue::Dropped() const {
  std::lock_guard lock(_mutex);
  return _dropped;
}

std::size_t TelemetryQueue::Delivered() const {
  std::lock_guard lock(_mutex);
  return _delivered;
}

std::size_t TelemetryQueue::FailedSends() const {
  std::lock_guard lock(_mutex);
  return _failedSends;
}

// Lifts the current retry wait but leaves the failure count, so another failure still waits longer
// than the last one.
void TelemetryQueue::Poke() {
  {
    std::lock_guard lock(_mutex);
    _retryAt = {};
  }
  Notify();
}

void TelemetryQueue::WriteNow() {
  std::unique_lock lock(_mutex);
  Write(lock);
}

// Needs the lock held and returns with it held, but lets go of it during file access so that Push
// is not blocked by the disk. _dirty is cleared before unlocking: a change made meanwhile sets it
// again and is written later. Without a file the queue lives in memory only.
void TelemetryQueue::Write(std::unique_lock<std::mutex>& lock) {
  if (_options.file.empty()) {
    _dirty = false;
    return;
  }
  std::string text;
  for (const Item& item : _items) {
    text += Dump(item.value);
    text += '\n';
  }
  _dirty = false;
  lock.unlock();
  try {
    Files::CreateFolders(_options.file.parent_path());
    Files::WriteAtomic(_options.file, text);
  } catch (const std::exception& e) {
    base::Log::Warning("[Telemetry] Cannot write {0}: {1}", _options.file.string(), e.what());
  }
  lock.lock();
}

// Call with the lock held and at least one item queued. Items are copied and stay in the queue
// until the answer.
void TelemetryQueue::SendBatch(std::unique_lock<std::mutex>& lock) {
  // Within the server's body limit (64 KiB): at most kMaxBatchBytes of items, but always one.
  constexpr std::size_t kMaxBatchBytes = 48 * 1024;
  nlohmann::json items = nlohmann::json::array();
  std::size_t count = 0, bytes = 0;
  while (count < _items.size() && count < _options.batchSize) {
    const std::size_t size = Dump(_items[count].value).size() + 1;
    // The extra byte per item covers the comma. Items of 30, 10 and 10 KiB give a batch of two, as
    // the third would make 51203 bytes against 49152; a single 60 KiB item still goes alone.
    if (count > 0 && bytes + size > kMaxBatchBytes) break;
    bytes += size;
    items.push_back(_items[count].value);
    ++count;
  }
  const std::uint64_t lastSeq = _items[count - 1].seq;
  nlohmann::json body = {{"items", std::move(items)}};
  WebRequest request = WebRequest::Post(_options.url, std::string());
  request.timeoutSeconds = 15;
  request.headers.emplace_back("Content-Type", "application/json");
  if (!_token.empty()) {
    request.headers.emplace_back("Authorization", "Bearer " + _token);
  } else {
    body["installId"] = _installId;
  }
  request.body = Dump(body);
  _inFlight = true;
  // Released because the answer may come inside Send, and Answered locks this same mutex.
  lock.unlock();
  _web->Send(std::move(request), [guard = _guard, lastSeq, count](const WebResponse& response) {
    std::lock_guard held(guard->mutex);
    if (guard->queue) guard->queue->Answered(lastSeq, count, response);
  });
  lock.lock();
}

// Sequence numbers only grow, so they identify the batch even if Push has trimmed the front. If 5
// to 8 were sent and 5 and 6 were dropped meanwhile, this removes 7 and 8, keeps 9, and counts 4
// as delivered.
void TelemetryQueue::Answered(std::uint64_t lastSeq, std::size_t count, const WebResponse& response) {
  {
    std::lock_guard lock(_mutex);
    _inFlight = false;
    if (response.status >= 200 && response.status < 300) {
      // Items dropped for the bound meanwhile are already gone; remove what is left of the batch.
      while (!_items.empty() && _items.front().seq <= lastSeq) _items.pop_front();
      _delivered += count;
      _dirty = true;
      _backoff.Succeeded();
      _options.outage->Succeeded(_options.url);
      // What came meanwhile goes next, without another gathering wait.
      if (!_items.empty()) {
        _sendAtSet = true;
        _sendAt = std::chrono::steady_clock::now();
      }
    } else {
      _failed = true;
      ++_failedSends;
      _options.outage->Failed(_options.url, response.status, response.error);
      _retryAt = _backoff.Failed(std::chrono::steady_clock::now());
    }
  }
  Notify();
}

// The worker sleeps until the next send is due, but no longer than one interval. With an interval
// of 10 s, gathering over in 2 s and a retry allowed in 5 s, it wakes after 5 s.
void TelemetryQueue::Run() {
  std::unique_lock lock(_mutex);
  while (!_stop) {
    const auto now = std::chrono::steady_clock::now();
    auto until = now + _options.interval;
    const bool waiting = _sending && !_inFlight && !_items.empty();
    if (waiting) {
      auto next = _draining ? now : (_sendAtSet ? _sendAt : until);
      if (next < _retryAt) next = _retryAt;
      if (next < until) until = next;
    }
    _wake.wait_until(lock, until);
    if (_stop) break;
    const auto after = std::chrono::steady_clock::now();
    // The wait can end early through a notify, so the times are checked again. Items without a
    // gathering time, such as those loaded from the file, become due when the wait has run its
    // full length.
    const bool due = _draining || (_sendAtSet && after >= _sendAt) || after >= until;
    const bool canSend =
        _sending && !_inFlight && !_items.empty() && _web && !_options.url.empty() && after >= _retryAt && due;
    if (canSend) {
      _sendAtSet = false;
      SendBatch(lock);
    }
    if (_dirty) Write(lock);
  }
  // Saves changes that were pending when the stop came.
  if (_dirty) Write(lock);
}

void TelemetryQueue::Notify() {
  if (_options.schedule)
    SchedulePump();
  else
    _wake.notify_all();
}

void TelemetryQueue::SchedulePump() {
  using Clock = std::chrono::steady_clock;
  Clock::time_point at;
  {
    std::lock_guard lock(_mutex);
    const auto now = Clock::now();
    at = now + _options.interval;  // a write, or a send not waiting for a gathering
    bool work = _dirty;
    if (_sending && !_inFlight && !_items.empty() && _web && !_options.url.empty()) {
      work = true;
      auto next = _sendAtSet ? _sendAt : at;
      if (next < _retryAt) next = _retryAt;
      if (next < at) at = next;
    }
    // A pass booked for 0.5 s from now also serves a request for 2 s, while a request for 0.1 s
    // books another one. The older timer still fires, and Pump checks everything afresh.
    if (!work || (_pumpSet && _pumpAt <= at)) return;  // nothing to do, or a pass comes sooner
    _pumpSet = true;
    _pumpAt = at;
  }
  // Rounded up so that a pass does not come before its time: 1.4 ms becomes 2. An early pass would
  // leave _pumpSet on, and no further pass might be booked.
  const auto delay = std::chrono::ceil<std::chrono::milliseconds>(at - Clock::now());
  _options.schedule(std::max(delay, std::chrono::milliseconds(0)), [guard = _guard] {
    TelemetryQueue* queue = nullptr;
    {
      std::lock_guard held(guard->mutex);
      queue = guard->queue;
    }
    // Called after the guard's mutex is released, because an answer arriving inside Send locks it
    // again.
    if (queue) queue->Pump();
  });
}

void TelemetryQueue::Pump() {
  {
    std::unique_lock lock(_mutex);
    const auto now = std::chrono::steady_clock::now();
    if (_pumpSet && now >= _pumpAt) _pumpSet = false;
    const bool due = !_sendAtSet || now >= _sendAt;
    if (_sending && !_inFlight && !_items.empty() && _web && !_options.url.empty() && now >= _retryAt && due) {
      _sendAtSet = false;
      SendBatch(lock);
    }
    if (_dirty) Write(lock);
  }
  // Outside the block because SchedulePump locks _mutex itself.
  SchedulePump();
}

// Returns the stored id if it is exactly 32 lowercase hex digits once trailing spaces and line
// ends are trimmed; otherwise makes a new one and writes it. If that write fails, the id serves
// this run and the next start makes another.
std::string LoadOrCreateInstallId(const std::filesystem::path& file) {
  try {
    if (Files::Exists(file)) {
      std::string id = Files::ReadText(file);
      while (!id.empty() && (id.back() == '\n' || id.back() == '\r' || id.back() == ' ')) id.pop_back();
      if (id.size() == 32 && id.find_first_not_of("0123456789abcdef") == std::string::npos) return id;
    }
  } catch (const std::exception& e) {
    base::Log::Warning("[Telemetry] Cannot read {0}: {1}", file.string(), e.what());
  }
  std::random_device device;
  std::mt19937_64 random((static_cast<std::uint64_t>(device()) << 32) ^ device());
  static constexpr char kHex[] = "0123456789abcdef";
  std::string id;
  // The lowest four bits pick one hex digit, so the 32 digits carry 128 bits.
  for (int i = 0; i < 32; ++i) id.push_back(kHex[random() & 15]);
  try {
    Files::CreateFolders(file.parent_path());
    Files::WriteAtomic(file, id + "\n");
  } catch (const std::exception& e) {
    base::Log::Warning("[Telemetry] Cannot write {0}: {1}", file.string(), e.what());
  }
  return id;
}

}  // namespace platform
