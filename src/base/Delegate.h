#pragma once
// A callable with an identity, so that a listener can be removed by passing an equal one.
//
// Identity, by how the delegate was made:
//   Delegate(&FreeFunction)               the function pointer. A lambda without captures counts as
//                                         its own free function, so it is equal to itself.
//   Delegate(receiver, &Class::Method)    the receiver's address and the member-function pointer.
//   Delegate(key, lambda)                 the key's address alone: bind with `Delegate(this, [this]..)`,
//                                         remove with `Delegate::ForKey(this)` (the earliest one of that
//                                         key goes first).
//   Delegate(lambda)  (captures)          a serial number given at construction; only copies of that
//                                         delegate are equal to it. Keep the delegate to remove it.
// An empty delegate is equal only to other empty ones and is never called.
//
// Calling never allocates. Making or copying a delegate of a capturing lambda allocates its closure on
// the heap; keeping it there means the closure never moves while it runs, even if the list holding the
// delegate grows meanwhile.
#include <atomic>
#include <concepts>
#include <cstdint>
#include <cstring>
#include <memory>
#include <type_traits>
#include <utility>

namespace base {

template <class Sig>
class Delegate;

template <class R, class... Args>
class Delegate<R(Args...)> {
 public:
  Delegate() noexcept = default;
  Delegate(std::nullptr_t) noexcept {}

  template <class FR, class... P>
  requires std::is_invocable_r_v<R, FR (*)(P...), Args...> Delegate(FR (*fn)(P...))
  noexcept {
    if (!fn) return;
    using Fn = FR (*)(P...);
    StoreInline(fn);
    _invoke = [](const Delegate& self, Args... args) -> R {
      return static_cast<R>(self.template Inline<Fn>()(std::forward<Args>(args)...));
    };
    _kind = Kind::Function;
  }

  // Member functions, const or not. The receiver is not owned.
  template <class C, class M>
  requires std::is_member_function_pointer_v<M> && std::is_invocable_r_v<R, M, C*, Args...> Delegate(C* receiver,
                                                                                                     M method)
  noexcept {
    if (!receiver || !method) return;
    static_assert(sizeof(M) <= kInline, "member pointer too large");
    StoreInline(method);
    _receiver = receiver;
    _invoke = [](const Delegate& self, Args... args) -> R {
      M m = self.template Inline<M>();
      C* target = static_cast<C*>(const_cast<void*>(self._receiver));
      return static_cast<R>((target->*m)(std::forward<Args>(args)...));
    };
    _kind = Kind::Member;
  }

  // Equal to every delegate bound with `key`; never called. For removal.
  static Delegate ForKey(const void* key) noexcept {
    Delegate d;
    d._receiver = key;
    d._kind = Kind::Keyed;
    return d;
  }

  // A functor whose identity is its key.
  template <class F>
  requires(!std::is_pointer_v<std::decay_t<F>> && !std::is_member_pointer_v<std::decay_t<F>> &&
           std::is_invocable_r_v<R, std::decay_t<F>&, Args...>) Delegate(const void* key, F&& functor) {
    StoreHeap(std::forward<F>(functor));
    _receiver = key;
    _kind = Kind::Keyed;
  }

  // A lambda without captures becomes a free function; anything else gets a serial identity.
  template <class F>
  requires(!std::is_same_v<std::decay_t<F>, Delegate> && !std::is_pointer_v<std::decay_t<F>> &&
           !std::is_member_function_pointer_v<std::decay_t<F>> && !std::is_same_v<std::decay_t<F>, std::nullptr_t> &&
           std::is_invocable_r_v<R, std::decay_t<F>&, Args...>) Delegate(F&& functor) {
    using D = std::decay_t<F>;
    if constexpr (std::is_empty_v<D> && std::is_convertible_v<D, R (*)(Args...)>) {
      *this = Delegate(static_cast<R (*)(Args...)>(functor));
    } else {
      StoreHeap(std::forward<F>(functor));
      _serial = NextSerial();
      _kind = Kind::Serial;
    }
  }

  Delegate(const Delegate& other) { CopyFrom(other); }
  Delegate(Delegate&& other) noexcept { MoveFrom(other); }
  Delegate& operator=(const Delegate& other) {
    if (this != &other) {
      Delegate copy(other);
      Reset();
      MoveFrom(copy);
    }
    return *this;
  }
  Delegate& operator=(Delegate&& other) noexcept {
    if (this != &other) {
      Reset();
      MoveFrom(other);
    }
    return *this;
  }
  ~Delegate() { Reset(); }

  explicit operator bool() const noexcept { return _invoke != nullptr; }

  R operator()(Args... args) const { return _invoke(*this, std::forward<Args>(args)...); }

  friend bool operator==(const Delegate& a, const Delegate& b) noexcept {
    if (a._kind != b._kind) return false;
    switch (a._kind) {
      case Kind::Empty: return true;
      case Kind::Function: return a._invoke == b._invoke && std::memcmp(a._inline, b._inline, kInline) == 0;
      case Kind::Member:
        return a._receiver == b._receiver && a._invoke == b._invoke && std::memcmp(a._inline, b._inline, kInline) == 0;
      case Kind::Keyed: return a._receiver == b._receiver;
      case Kind::Serial: return a._serial == b._serial;
    }
    return false;
  }

 private:
  enum class Kind : std::uint8_t { Empty, Function, Member, Keyed, Serial };
  static constexpr std::size_t kInline = 2 * sizeof(void*);

  using Invoke = R (*)(const Delegate&, Args...);
  // Copies or destroys the heap closure; null for inline kinds.
  using Manage = void* (*)(const void* closure, bool destroy);

  template <class T>
  void StoreInline(const T& value) noexcept {
    static_assert(sizeof(T) <= kInline && std::is_trivially_copyable_v<T>);
    std::memset(_inline, 0, kInline);
    std::memcpy(_inline, &value, sizeof(T));
  }
  template <class T>
  T Inline() const noexcept {
    T value;
    std::memcpy(&value, _inline, sizeof(T));
    return value;
  }

  template <class F>
  void StoreHeap(F&& functor) {
    using D = std::decay_t<F>;
    static_assert(std::is_copy_constructible_v<D>, "a delegate's functor must be copyable");
    _closure = new D(std::forward<F>(functor));
    _manage = [](const void* closure, bool destroy) -> void* {
      if (destroy) {
        delete static_cast<const D*>(closure);
        return nullptr;
      }
      return new D(*static_cast<const D*>(closure));
    };
    _invoke = [](const Delegate& self, Args... args) -> R {
      return static_cast<R>((*static_cast<D*>(self._closure))(std::forward<Args>(args)...));
    };
  }

  static std::uint64_t NextSerial() noexcept {
    static std::atomic<std::uint64_t> next{1};
    return next.fetch_add(1, std::memory_order_relaxed);
  }

  void CopyFrom(const Delegate& other) {
    std::memcpy(_inline, other._inline, kInline);
    _receiver = other._receiver;
    _serial = other._serial;
    _kind = other._kind;
    _invoke = other._invoke;
    _manage = other._manage;
    _closure = other._closure ? _manage(other._closure, false) : nullptr;
  }
  void MoveFrom(Delegate& other) noexcept {
    std::memcpy(_inline, other._inline, kInline);
    _receiver = other._receiver;
    _serial = other._serial;
    _kind = other._kind;
    _invoke = other._invoke;
    _manage = other._manage;
    _closure = other._closure;
    other._closure = nullptr;
    other._manage = nullptr;
    other._invoke = nullptr;
    other._kind = Kind::Empty;
  }
  void Reset() noexcept {
    if (_closure) _manage(_closure, true);
    _closure = nullptr;
    _manage = nullptr;
    _invoke = nullptr;
    _kind = Kind::Empty;
  }

  alignas(void*) unsigned char _inline[kInline] = {};
  const void* _receiver = nullptr;
  void* _closure = nullptr;
  std::uint64_t _serial = 0;
  Invoke _invoke = nullptr;
  Manage _manage = nullptr;
  Kind _kind = Kind::Empty;
};

using Action = Delegate<void()>;

}  // namespace base
