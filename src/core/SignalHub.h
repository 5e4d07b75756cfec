#pragma once
// Typed publish/subscribe. A record type is its own channel; emitters and listeners never meet.
//
//   SignalHub::Bind<WinGameSignal>(this, &AnalyticsJob::OnWin);        // direct, latest bound first
//   SignalHub::BindIndirect<FillCorrectSignal>(this, &AudioJob::OnFills); // batched, once per frame
//   SignalHub::BindOnce<SceneChangedSignal>(&OnFirstScene);             // next emission only
//   SignalHub::Emit(WinGameSignal{15, "animals_3"});
//   SignalHub::Unbind<WinGameSignal>(this, &AnalyticsJob::OnWin);      // direct and once lists
//   SignalHub::UnBind<FillCorrectSignal>(this, &AudioJob::OnFills);    // batched list
//
// The arguments after the type build the listener (see core/Delegate.h for what makes two listeners
// equal): a free function, a receiver and member function, a key and a lambda, or a Delegate kept by
// the caller. Direct and once listeners take `const T&`; batched ones `const std::vector<T>&`, which is
// the channel's own pending list and must not be kept after the call.
//
// Channels are created on first use and live for the process. The batched channel puts its Dispatch
// on the runner's late-update list, so batched listeners run in the late-update phase with every
// record emitted since the previous delivery. Records emitted before that channel existed are not
// batched. A failing listener is logged and the others still run. Main thread only.
#include <string>
#include <typeinfo>
#include <utility>
#include <vector>

#include "base/Delegate.h"
#include "base/DelegateList.h"
#include "core/Runner.h"
#include "base/TypeName.h"

namespace core {

template <class T>
class Signal {
 public:
  using Listener = base::Delegate<void(const T&)>;

  static Signal& Instance() {
    static Signal instance;
    return instance;
  }

  void Emit(const T& record) { _subscribers.InvokeReverse(_context, false, record); }
  void Bind(Listener listener) { _subscribers.Add(std::move(listener)); }
  void Unbind(const Listener& listener) { _subscribers.Remove(listener); }
  std::size_t Count() const { return _subscribers.Count(); }

 private:
  Signal() : _context("[SignalHub] Listener of " + base::DemangledTypeName(typeid(T)) + " failed") {}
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

  void Bind(Listener listener) { _subscribers.Add(std::move(listener)); }
  void Unbind(const Listener& listener) { _subscribers.Remove(listener); }
  std::size_t Count() const { return _subscribers.Count(); }
  const std::vector<T>& Pending() const { return _signals; }

 private:
  SignalProxyIndirect() : _context("[SignalHub] Batched listener of " + base::DemangledTypeName(typeid(T)) + " failed") {
    Signal<T>::Instance().Bind(typename Signal<T>::Listener(this, &SignalProxyIndirect::OnSignalReceived));
    Runner::ScheduleLateUpdate(base::Action(this, &SignalProxyIndirect::Dispatch));
  }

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

  void Bind(Listener listener) { _subscribers.Add(std::move(listener)); }
  void Unbind(const Listener& listener) { _subscribers.Remove(listener); }
  std::size_t Count() const { return _subscribers.Count(); }

 private:
  SignalProxyOnce() : _context("[SignalHub] Once listener of " + base::DemangledTypeName(typeid(T)) + " failed") {
    Signal<T>::Instance().Bind(typename Signal<T>::Listener(this, &SignalProxyOnce::OnSignalReceived));
  }

  base::DelegateList<void(const T&)> _subscribers;
  int _delivering = 0;
  std::string _context;
};

class SignalHub {
 public:
  template <class T, class... A>
  static void Bind(A&&... listener) {
    Signal<T>::Instance().Bind(typename Signal<T>::Listener(std::forward<A>(listener)...));
  }

  template <class T, class... A>
  static void BindOnce(A&&... listener) {
    SignalProxyOnce<T>::Instance().Bind(typename SignalProxyOnce<T>::Listener(std::forward<A>(listener)...));
  }

  template <class T, class... A>
  static void BindIndirect(A&&... listener) {
    SignalProxyIndirect<T>::Instance().Bind(
        typename SignalProxyIndirect<T>::Listener(std::forward<A>(listener)...));
  }

  // Removes the earliest equal listener from the direct list, then from the once list.
  template <class T, class... A>
  static void Unbind(A&&... listener) {
    typename Signal<T>::Listener key(std::forward<A>(listener)...);
    Signal<T>::Instance().Unbind(key);
    SignalProxyOnce<T>::Instance().Unbind(key);
  }

  // Removes the earliest equal batched listener.
  template <class T, class... A>
  static void UnBind(A&&... listener) {
    SignalProxyIndirect<T>::Instance().Unbind(
        typename SignalProxyIndirect<T>::Listener(std::forward<A>(listener)...));
  }

  template <class T>
  static void Emit(const T& record) {
    Signal<T>::Instance().Emit(record);
  }
};

}  // namespace core
