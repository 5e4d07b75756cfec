#pragma once
// Typed publish/subscribe. A record type is its own channel; emitters and listeners never meet.
//
//   _onWin = SignalHub::Bind<WinGameSignal>(this, &AnalyticsJob::OnWin);        // direct, latest first
//   _onFills = SignalHub::BindIndirect<FillCorrectSignal>(this, &AudioJob::OnFills); // batched, per frame
//   _first = SignalHub::BindOnce<SceneChangedSignal>(&OnFirstScene);             // next emission only
//   SignalHub::Emit(WinGameSignal{15, "animals_3"});
//
// Every bind returns a base::Connection (base/Connection.h) that unbinds its listener when it goes
// or is reset; that is how listeners leave. SignalHub::Unbind removes a listener by equality instead
// (see base/Delegate.h for what makes two listeners equal), from whichever list its type fits.
// The arguments after the type build the listener: a free function, a receiver and member function,
// a key and a lambda, or a Delegate kept by the caller. Direct and once listeners take `const T&`;
// batched ones `const std::vector<T>&`, which is the channel's own pending list and must not be kept
// after the call.
//
// Channels are created on first use and live for the process. The batched channel puts its Dispatch
// on the runner's late-update list, so batched listeners run in the late-update phase with every
// record emitted since the previous delivery. Records emitted before that channel existed are not
// batched. A failing listener is logged and the others still run. Main thread only.
#include <string>
#include <type_traits>
#include <typeinfo>
#include <utility>
#include <vector>

#include "base/Delegate.h"
#include "base/DelegateList.h"
#include "base/TypeName.h"
#include "base/Connection.h"
#include "core/Runner.h"

namespace core {

using base::Connection;
using base::Connections;

template <class T>
class Signal {
 public:
  using Listener = base::Delegate<void(const T&)>;

  static Signal& Instance() {
    static Signal instance;
    return instance;
  }

  void Emit(const T& record) { _subscribers.InvokeReverse(_context, false, record); }
  Connection Bind(Listener listener) { return Connection(&RemoveId, nullptr, _subscribers.Add(std::move(listener))); }
  void Unbind(const Listener& listener) { _subscribers.Remove(listener); }
  std::size_t Count() const { return _subscribers.Count(); }

 private:
  static void RemoveId(void*, std::uint64_t id) {
    // A connection may outlive the channel at process exit.
    if (alive) Instance()._subscribers.RemoveId(id);
  }
  ~Signal() { alive = false; }
  static inline bool alive = false;

  Signal() : _context("[SignalHub] Listener of " + base::DemangledTypeName(typeid(T)) + " failed") { alive = true; }
  base::DelegateList<void(const T&)> _subscribers;
  std::string _context;
};

template <class T>
class SignalProxyIndirect {
 public:
  using Listener = base::Delegate<void(const std::vector<T>&)>;

  static SignalProxyIndirect& Instance() {
    static SignalProxyIndirect instance;
    return instance;
  }

  void OnSignalReceived(const T& record) { (_dispatching ? _deferred : _signals).push_back(record); }

  void Dispatch() {
    if (_signals.empty()) return;
    _dispatching = true;
    _subscribers.InvokeReverse(_context, false, static_cast<const std::vector<T>&>(_signals));
    _dispatching = false;
    _signals.clear();
    // A record of this type emitted by one of its own batched listeners waits for the next frame.
    if (!_deferred.empty()) {
      _signals.swap(_deferred);
    }
  }

  Connection Bind(Listener listener) { return Connection(&RemoveId, nullptr, _subscribers.Add(std::move(listener))); }
  void Unbind(const Listener& listener) { _subscribers.Remove(listener); }
  std::size_t Count() const { return _subscribers.Count(); }
  const std::vector<T>& Pending() const { return _signals; }

 private:
  static void RemoveId(void*, std::uint64_t id) {
    // A connection may outlive the channel at process exit.
    if (alive) Instance()._subscribers.RemoveId(id);
  }
  ~SignalProxyIndirect() { alive = false; }
  static inline bool alive = false;

  SignalProxyIndirect()
      : _context("[SignalHub] Batched listener of " + base::DemangledTypeName(typeid(T)) + " failed") {
    alive = true;
    _upstream = Signal<T>::Instance().Bind(typename Signal<T>::Listener(this, &SignalProxyIndirect::OnSignalReceived));
    Runner::ScheduleLateUpdate(base::Action(this, &SignalProxyIndirect::Dispatch));
  }

  Connection _upstream;
  base::DelegateList<void(const std::vector<T>&)> _subscribers;
  std::vector<T> _signals;
  std::vector<T> _deferred;
  bool _dispatching = false;
  std::string _context;
};

template <class T>
class SignalProxyOnce {
 public:
  using Listener = base::Delegate<void(const T&)>;

  static SignalProxyOnce& Instance() {
    static SignalProxyOnce instance;
    return instance;
  }

  // Each entry is dropped before its call, so a nested emission cannot call it again; those bound
  // during the delivery are dropped with the rest without being called.
  void OnSignalReceived(const T& record) {
    ++_delivering;
    _subscribers.InvokeReverse(_context, true, record);
    if (--_delivering == 0) _subscribers.Clear();
  }

  Connection Bind(Listener listener) { return Connection(&RemoveId, nullptr, _subscribers.Add(std::move(listener))); }
  void Unbind(const Listener& listener) { _subscribers.Remove(listener); }
  std::size_t Count() const { return _subscribers.Count(); }

 private:
  static void RemoveId(void*, std::uint64_t id) {
    // A connection may outlive the channel at process exit.
    if (alive) Instance()._subscribers.RemoveId(id);
  }
  ~SignalProxyOnce() { alive = false; }
  static inline bool alive = false;

  SignalProxyOnce() : _context("[SignalHub] Once listener of " + base::DemangledTypeName(typeid(T)) + " failed") {
    alive = true;
    _upstream = Signal<T>::Instance().Bind(typename Signal<T>::Listener(this, &SignalProxyOnce::OnSignalReceived));
  }

  Connection _upstream;
  base::DelegateList<void(const T&)> _subscribers;
  int _delivering = 0;
  std::string _context;
};

class SignalHub {
 public:
  template <class T, class... A>
  static Connection Bind(A&&... listener) {
    return Signal<T>::Instance().Bind(typename Signal<T>::Listener(std::forward<A>(listener)...));
  }

  template <class T, class... A>
  static Connection BindOnce(A&&... listener) {
    return SignalProxyOnce<T>::Instance().Bind(typename SignalProxyOnce<T>::Listener(std::forward<A>(listener)...));
  }

  template <class T, class... A>
  static Connection BindIndirect(A&&... listener) {
    return SignalProxyIndirect<T>::Instance().Bind(
        typename SignalProxyIndirect<T>::Listener(std::forward<A>(listener)...));
  }

  // Removes the earliest equal listener: a listener taking `const T&` from the direct list, then
  // from the once list; one taking the batch from the batched list.
  template <class T, class... A>
  static void Unbind(A&&... listener) {
    using Direct = typename Signal<T>::Listener;
    using Batched = typename SignalProxyIndirect<T>::Listener;
    if constexpr (std::is_constructible_v<Direct, A...>) {
      Direct key(std::forward<A>(listener)...);
      Signal<T>::Instance().Unbind(key);
      SignalProxyOnce<T>::Instance().Unbind(key);
    } else {
      static_assert(std::is_constructible_v<Batched, A...>, "not a listener of this signal");
      SignalProxyIndirect<T>::Instance().Unbind(Batched(std::forward<A>(listener)...));
    }
  }

  template <class T>
  static void Emit(const T& record) {
    Signal<T>::Instance().Emit(record);
  }
};

}  // namespace core
