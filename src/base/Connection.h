#pragma once
// What a bind hands back: the listener stays bound while its connection lives. Keep it as a member
// of the listening object and the listener goes when the object goes; Reset() unbinds early.
//
//   _onWin = SignalHub::Bind<WinGameSignal>(this, &AnalyticsJob::OnWin);
//   _onInventory = inventory.OnDataChanged.Connect(base::Action(this, &LevelBrowserUI::Refresh));
//
// Components are copied when a template is instantiated; a copy of a connection starts unbound, so
// the copy binds for itself (in its own OnEnable) and never unbinds the original's listener.
#include <cstdint>
#include <utility>
#include <vector>

namespace base {

class [[nodiscard]] Connection {
 public:
  // Removes entry `id` from the list at `owner` (null for the signal channels, which are singletons).
  using Remover = void (*)(void* owner, std::uint64_t id);

  Connection() noexcept = default;
  Connection(Remover remover, void* owner, std::uint64_t id) noexcept : _remover(remover), _owner(owner), _id(id) {}
  Connection(Connection&& other) noexcept
      : _remover(std::exchange(other._remover, nullptr)), _owner(other._owner), _id(other._id) {}
  Connection& operator=(Connection&& other) noexcept {
    if (this != &other) {
      Reset();
      _remover = std::exchange(other._remover, nullptr);
      _owner = other._owner;
      _id = other._id;
    }
    return *this;
  }
  Connection(const Connection&) noexcept {}
  Connection& operator=(const Connection& other) noexcept {
    if (this != &other) Reset();
    return *this;
  }
  ~Connection() { Reset(); }

  // Unbinds now; harmless when already unbound (a once listener that ran, a second Reset).
  void Reset() noexcept {
    if (Remover remover = std::exchange(_remover, nullptr)) remover(_owner, _id);
  }
  // True from the bind until Reset or destruction (a once listener stays "connected" after its call).
  bool Connected() const noexcept { return _remover != nullptr; }

 private:
  Remover _remover = nullptr;
  void* _owner = nullptr;
  std::uint64_t _id = 0;
};

// Several connections that go together: `_connections += SignalHub::Bind<...>(...)`.
class Connections {
 public:
  Connections() = default;
  // Like a single connection, a copy starts empty.
  Connections(const Connections&) noexcept {}
  Connections& operator=(const Connections& other) noexcept {
    if (this != &other) Reset();
    return *this;
  }
  Connections(Connections&&) noexcept = default;
  Connections& operator=(Connections&&) noexcept = default;
  ~Connections() { Reset(); }

  Connections& operator+=(Connection connection) {
    _items.push_back(std::move(connection));
    return *this;
  }
  // Unbinds all, latest first.
  void Reset() noexcept {
    while (!_items.empty()) _items.pop_back();
  }
  bool Empty() const noexcept { return _items.empty(); }

 private:
  std::vector<Connection> _items;
};

}  // namespace base
