#include "server/RequestLog.h"

namespace server {

RequestLog::RequestLog(Write write, std::string prefix, std::chrono::milliseconds every)
    : _write(std::move(write)), _prefix(std::move(prefix)), _every(every), _thread([this] { Run(); }) {}

RequestLog::~RequestLog() {
  {
    std::lock_guard lock(_mutex);
    _stopping = true;
  }
  _wake.notify_one();
  _thread.join();
  Flush();
}

void RequestLog::Add(std::string_view line) {
  bool wake = false;
  bool full = false;
  {
    std::lock_guard lock(_mutex);
    wake = _pending.empty() || _pending.size() + line.size() >= kFlushBytes;
    _pending.append(_prefix);
    _pending.append(line);
    _pending += '\n';
    full = _pending.size() > kMaxPendingBytes;
  }
  if (full) return Flush();
  if (wake) _wake.notify_one();
}

void RequestLog::Flush() {
  std::lock_guard writing(_writeMutex);
  {
    std::lock_guard lock(_mutex);
    _writing.swap(_pending);
  }
  if (_writing.empty()) return;
  try {
    _write(_writing);
  } catch (...) {
    // A log that cannot be written loses its lines, never a request.
  }
  _writing.clear();
}

void RequestLog::Run() {
  for (;;) {
    {
      std::unique_lock lock(_mutex);
      _wake.wait(lock, [&] { return _stopping || !_pending.empty(); });
      if (_stopping) return;
    }
    Flush();
    // What comes meanwhile waits and goes in one write, unless it fills a batch first.
    std::unique_lock lock(_mutex);
    _wake.wait_for(lock, _every, [&] { return _stopping || _pending.size() >= kFlushBytes; });
    if (_stopping) return;
  }
}

}  // namespace server
