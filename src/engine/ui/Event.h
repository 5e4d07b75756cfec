#pragma once
// A widget's event: listeners added and removed by id, invoked in the order added. A listener that
// throws is logged and the others still run; listeners may add or remove listeners while invoked.
#include <cstdint>
#include <exception>
#include <functional>
#include <utility>
#include <vector>

#include "base/Log.h"

namespace engine::ui {

template <class... Args>
class Event {
 public:
  using Listener = std::function<void(Args...)>;
  using ListenerId = std::uint32_t;

  ListenerId AddListener(Listener listener) {
    const ListenerId id = ++_nextId;
    // Never grow the list under a running listener: it would move the function being run.
    (_depth > 0 ? _pending : _entries).push_back({id, std::move(listener)});
    return id;
  }
  // A removed listener's function lives until the current Invoke ends: it may be the one running.
  void RemoveListener(ListenerId id) {
    for (auto& e : _entries) {
      if (e.id == id) e.id = 0;
    }
    std::erase_if(_pending, [id](const Entry& e) { return e.id == id; });
    Compact();
  }
  void RemoveAllListeners() {
    for (auto& e : _entries) e.id = 0;
    _pending.clear();
    Compact();
  }
  std::size_t ListenerCount() const {
    std::size_t n = 0;
    for (const auto& e : _entries) n += e.id != 0;
    return n + _pending.size();
  }

  void Invoke(Args... args) {
    ++_depth;
    // Listeners added during the call wait for the next one.
    for (std::size_t i = 0; i < _entries.size(); ++i) {
      if (_entries[i].id == 0) continue;
      try {
        _entries[i].fn(args...);
      } catch (...) {
        base::Log::CurrentException("[UI] event listener failed");
      }
    }
    --_depth;
    Compact();
  }

 private:
  struct Entry {
    ListenerId id;
    Listener fn;
  };
  void Compact() {
    if (_depth > 0) return;
    std::erase_if(_entries, [](const Entry& e) { return e.id == 0; });
    for (auto& e : _pending) _entries.push_back(std::move(e));
    _pending.clear();
  }
  std::vector<Entry> _entries, _pending;
  ListenerId _nextId = 0;
  int _depth = 0;
};

}  // namespace engine::ui
