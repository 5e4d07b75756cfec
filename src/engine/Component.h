#pragma once
// Behaviour attached to a node. The engine calls the hooks in this order: Awake (once, when the node is
// first active), OnEnable (each time it becomes active and enabled), Start (once, before its first
// Update, at the beginning of the next update phase), Update / LateUpdate (every frame while active and
// enabled), OnDisable, OnDestroy. Deactivating (or destroying) the node stops the component's
// routines; disabling the component alone does not.
#include <cstdint>
#include <memory>
#include <string>

#include "engine/Recycler.h"
#include "engine/Routine.h"

namespace engine {

class Node;
class RectTransform;
class CloneMap;

class Component {
 public:
  Component() = default;
  virtual ~Component();
  // Components are built by the thousand per board; their blocks are reused (the size is the
  // derived type's, as the destructor is virtual).
  static void* operator new(std::size_t bytes) { return recycle::Allocate(bytes); }
  static void operator delete(void* block, std::size_t bytes) noexcept { recycle::Free(block, bytes); }

  // Inside a component, `Node` names this accessor: spell the type engine::Node.
  engine::Node* Node() const { return _node; }
  engine::Node* GetNode() const { return _node; }
  // The node's rect transform. Inside a component `Rect` names this accessor too: spell the
  // rectangle type engine::Rect there.
  RectTransform& Rect() const;
  RectTransform& Transform() const { return Rect(); }
  const std::string& Name() const;

  bool Enabled() const { return _enabled; }
  void SetEnabled(bool enabled);
  bool IsActiveAndEnabled() const { return _enabledState; }
  bool IsDestroyed() const { return _destroyed; }
  // Stable id for checked references (Ref<T>).
  std::uint64_t InstanceId() const { return _instanceId; }

  template <class T>
  T* GetComponent() const;

  // Routines of this component stop when its node is deactivated or destroyed. Starting one while the
  // node is inactive logs a warning and returns an empty handle; from Awake on it works.
  RoutineHandle StartRoutine(Routine routine);
  void StopRoutine(RoutineHandle handle);
  void StopAllRoutines();

 protected:
  // Copies the settings of a component (used when a node tree is instantiated); not the state.
  Component(const Component& o) : _enabled(o._enabled) {}
  Component& operator=(const Component&) = delete;

  virtual void Awake() {}
  virtual void OnEnable() {}
  virtual void Start() {}
  virtual void Update() {}
  virtual void LateUpdate() {}
  virtual void OnDisable() {}
  virtual void OnDestroy() {}
  // The node's parent changed / its children were added, removed or reordered.
  virtual void OnTransformParentChanged() {}
  virtual void OnTransformChildrenChanged() {}
  // After a node tree was copied: point references into the original tree at the copies.
  virtual void OnCloned(const CloneMap& /*map*/) {}

 private:
  friend class engine::Node;
  friend struct ComponentAccess;
  engine::Node* _node = nullptr;
  std::uint64_t _instanceId = 0;
  std::unique_ptr<Component> (*_cloner)(const Component&) = nullptr;
  bool _enabled = true;
  bool _enabledState = false;  // OnEnable called, OnDisable not yet
  bool _awoken = false;
  bool _started = false;
  bool _destroyed = false;
  bool _hasUpdate = false;
  bool _hasLateUpdate = false;
  bool _listed = false;  // in the update lists
};

// A checked reference to a component: null once the component (or its node) is destroyed.
template <class T>
class Ref {
 public:
  Ref() = default;
  Ref(T* c) : _id(c ? c->InstanceId() : 0), _ptr(c) {}  // NOLINT: implicit by design
  T* Get() const;
  T* operator->() const { return Get(); }
  T& operator*() const { return *Get(); }
  explicit operator bool() const { return Get() != nullptr; }
  bool operator==(const Ref& o) const { return _id == o._id; }

 private:
  std::uint64_t _id = 0;
  T* _ptr = nullptr;
};

namespace detail {
// Registry of live nodes and components: id → object, null when gone.
void* LookupObject(std::uint64_t id);
}  // namespace detail

template <class T>
T* Ref<T>::Get() const {
  return _id != 0 && detail::LookupObject(_id) != nullptr ? _ptr : nullptr;
}

}  // namespace engine
