#pragma once
// Listeners with ids, called in the order added over a base::DelegateList: a listener that throws is
// logged with the list's context and the others still run; listeners may add or remove listeners while
// the list is invoked (the ones added wait for the next call). Invoking allocates nothing.
#include <cstdint>
#include <functional>
#include <string_view>
#include <utility>

#include "base/DelegateList.h"

namespace engine {

// Each id is its delegate's key, so removal by id needs no table of its own.
template <class... Args>
class ListenerList {
 public:
  using Listener = std::function<void(Args...)>;
  using ListenerId = std::uint32_t;

  explicit ListenerList(std::string_view context) : _context(context) {}

  ListenerId AddListener(Listener listener) {
    const ListenerId id = ++_nextId;
    _list.Add(Item(Key(id), std::move(listener)));
    return id;
  }
  // A removed listener's function lives until the current Invoke ends: it may be the one running.
  bool RemoveListener(ListenerId id) { return id != 0 && _list.Remove(Item::ForKey(Key(id))); }
  void RemoveAllListeners() { _list.Clear(); }
  std::size_t ListenerCount() const { return _list.Count(); }
  void Reserve(std::size_t n) { _list.Reserve(n); }

  void Invoke(Args... args) { _list.InvokeSnapshot(_context, args...); }

 private:
  using Item = base::Delegate<void(Args...)>;
  // Ids start at 1, so no key is null and none equals another list's: keys are only compared here.
  static const void* Key(ListenerId id) { return reinterpret_cast<const void*>(static_cast<std::uintptr_t>(id)); }

  base::DelegateList<void(Args...)> _list;
  std::string_view _context;
  ListenerId _nextId = 0;
};

}  // namespace engine
