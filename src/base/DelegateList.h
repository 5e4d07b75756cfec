#pragma once
// An ordered list of delegates that may be changed while it is being walked.
//
// Entries removed during a walk are only marked and are dropped when the outermost walk ends, so a
// listener that removes itself or another one never makes a later entry be skipped or called twice,
// and the closure that is running is never destroyed under it. Entries added during a reverse walk are
// not reached by it; a forward walk reaches them (the runner's passes rely on that), a snapshot walk
// does not (widget events and frame hooks: what is added while they run waits for the next call).
// Every call is guarded: a failure is logged as an exception and the walk goes on.
// A list must outlive its walks: a listener may not destroy the object that owns the list it is
// being called from.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <exception>
#include <string_view>
#include <utility>
#include <vector>

#include "base/Connection.h"
#include "base/Delegate.h"
#include "base/Log.h"

namespace base {

template <class Sig>
class DelegateList {
 public:
  using Item = Delegate<Sig>;

  DelegateList() = default;
  // A copy holds the live entries only and is not being walked, even if the original is.
  DelegateList(const DelegateList& other) { CopyLive(other); }
  DelegateList& operator=(const DelegateList& other) {
    if (this != &other) {
      DelegateList copy(other);
      Clear();
      for (Slot& s : copy._slots) _slots.push_back(std::move(s));
      _lastId = std::max(_lastId, copy._lastId);
    }
    return *this;
  }

  // Returns the entry's id, which RemoveId takes; ids are never reused within a list.
  std::uint64_t Add(Item item) {
    const std::uint64_t id = ++_lastId;
    _slots.push_back(Slot{std::move(item), true, id});
    return id;
  }

  // Adds and hands back a connection that removes this entry when it goes. The list must outlive the
  // connection (records and their lists outlive the screens that listen to them).
  Connection Connect(Item item) { return Connection(&RemoveFrom, this, Add(std::move(item))); }

  // Removes the entry that Add returned `id` for; false when it is gone already.
  bool RemoveId(std::uint64_t id) {
    for (std::size_t i = 0; i < _slots.size(); ++i) {
      if (_slots[i].id != id) continue;
      if (!_slots[i].alive) return false;
      Drop(i);
      return true;
    }
    return false;
  }

  // Removes the earliest live entry equal to `item`; false when there is none.
  bool Remove(const Item& item) {
    for (std::size_t i = 0; i < _slots.size(); ++i) {
      Slot& slot = _slots[i];
      if (!slot.alive || !(slot.item == item)) continue;
      Drop(i);
      return true;
    }
    return false;
  }

  bool Contains(const Item& item) const {
    return std::any_of(_slots.begin(), _slots.end(), [&](const Slot& s) { return s.alive && s.item == item; });
  }

  std::size_t Count() const {
    return static_cast<std::size_t>(std::count_if(_slots.begin(), _slots.end(), [](const Slot& s) { return s.alive; }));
  }

  void Clear() {
    if (_walking > 0) {
      for (Slot& s : _slots) s.alive = false;
      _dirty = true;
    } else {
      _slots.clear();
    }
  }

  // Latest first, over the entries present when the walk starts. With `consume`, each entry is marked
  // removed just before its call, so a nested walk of the same list cannot call it again.
  template <class... A>
  void InvokeReverse(std::string_view context, bool consume, A&&... args) {
    Walk guard(*this);
    for (std::size_t i = _slots.size(); i-- > 0;) {
      if (i >= _slots.size()) continue;
      Slot& slot = _slots[i];
      if (!slot.alive || !slot.item) continue;
      if (consume) {
        slot.alive = false;
        _dirty = true;
      }
      Call(slot.item, context, args...);
    }
  }

  // Earliest first, up to the current end, including entries added meanwhile.
  template <class... A>
  void InvokeForward(std::string_view context, A&&... args) {
    Walk guard(*this);
    for (std::size_t i = 0; i < _slots.size(); ++i) {
      Slot& slot = _slots[i];
      if (!slot.alive || !slot.item) continue;
      Call(slot.item, context, args...);
    }
  }

  // Earliest first, over the entries present when the walk starts.
  template <class... A>
  void InvokeSnapshot(std::string_view context, A&&... args) {
    Walk guard(*this);
    const std::size_t end = _slots.size();
    for (std::size_t i = 0; i < end; ++i) {
      Slot& slot = _slots[i];
      if (!slot.alive || !slot.item) continue;
      Call(slot.item, context, args...);
    }
  }

  std::size_t Capacity() const { return _slots.capacity(); }
  void Reserve(std::size_t n) { _slots.reserve(n); }

 private:
  struct Slot {
    Item item;
    bool alive = true;
    std::uint64_t id = 0;
  };

  static void RemoveFrom(void* list, std::uint64_t id) { static_cast<DelegateList*>(list)->RemoveId(id); }

  void Drop(std::size_t i) {
    if (_walking > 0) {
      _slots[i].alive = false;
      _dirty = true;
    } else {
      _slots.erase(_slots.begin() + static_cast<std::ptrdiff_t>(i));
    }
  }

  struct Walk {
    explicit Walk(DelegateList& list) : list(list) { ++list._walking; }
    ~Walk() {
      if (--list._walking == 0 && list._dirty) {
        std::erase_if(list._slots, [](const Slot& s) { return !s.alive; });
        list._dirty = false;
      }
    }
    DelegateList& list;
  };

  void CopyLive(const DelegateList& other) {
    _lastId = other._lastId;
    _slots.reserve(other._slots.size());
    for (const Slot& s : other._slots)
      if (s.alive) _slots.push_back(s);
  }

  template <class... A>
  static void Call(const Item& item, std::string_view context, A&... args) {
    try {
      item(args...);
    } catch (const std::exception& e) {
      Log::Exception(e, context);
    } catch (...) {
      Log::CurrentException(context);
    }
  }

  std::vector<Slot> _slots;
  int _walking = 0;
  bool _dirty = false;
  std::uint64_t _lastId = 0;
};

}  // namespace base
