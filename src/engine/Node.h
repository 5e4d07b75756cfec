#pragma once
// Scene nodes. A node owns its components and its children; children are drawn in sibling order (the
// last child on top). Root nodes belong to a scene. Every node has a RectTransform.
#include <cstdint>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeinfo>
#include <unordered_map>
#include <vector>

#include "engine/Component.h"
#include "engine/RectTransform.h"

namespace engine {

class Scene;
class Graphic;
class CanvasGroup;
class RectMask;
class Canvas;

// A checked, non-owning reference to a node: Get() is null once the node is destroyed.
class NodeHandle {
 public:
  NodeHandle() = default;
  NodeHandle(const Node* node);  // NOLINT: implicit by design
  Node* Get() const;
  Node* operator->() const { return Get(); }
  explicit operator bool() const { return Get() != nullptr; }
  bool IsAlive() const { return Get() != nullptr; }
  std::uint64_t Id() const { return _id; }
  friend bool operator==(const NodeHandle&, const NodeHandle&) = default;

 private:
  std::uint64_t _id = 0;
};

class Node {
 public:
  // A new node under parent, or a root of the scene being built / the active scene when parent is null.
  static Node* Create(std::string name, Node* parent = nullptr);
  // A node outside every scene, never active: the prototype of a template.
  static std::unique_ptr<Node> CreateDetached(std::string name);

  ~Node();
  Node(const Node&) = delete;
  Node& operator=(const Node&) = delete;

  const std::string& Name() const { return _name; }
  void SetName(std::string name) { _name = std::move(name); }
  // "Root/Child/Grandchild".
  std::string Path() const;
  std::uint64_t InstanceId() const { return _instanceId; }
  NodeHandle Handle() const { return NodeHandle(this); }

  bool ActiveSelf() const { return _activeSelf; }
  bool ActiveInHierarchy() const { return _activeInHierarchy; }
  void SetActive(bool active);
  // Destroy() was called and the node goes at the next safe point.
  bool IsDestroyPending() const { return _destroyPending; }

  Node* Parent() const { return _parent; }
  // Moves the node under a new parent (last sibling), or to the root of its scene when null.
  // worldPositionStays keeps its world pivot position (scale and rotation are not compensated).
  void SetParent(Node* parent, bool worldPositionStays = false);
  Scene* GetScene() const;
  Node* Root();

  std::size_t ChildCount() const { return _children.size(); }
  Node* Child(std::size_t index) const { return index < _children.size() ? _children[index].get() : nullptr; }
  const NodeList& Children() const { return _children; }
  int GetSiblingIndex() const;
  void SetSiblingIndex(int index);
  void SetAsFirstSibling() { SetSiblingIndex(0); }
  void SetAsLastSibling();
  bool IsChildOf(const Node* ancestor) const;  // true for itself too

  // A descendant by relative path "A/B/C" (each step a direct child by name), or null.
  Node* Find(std::string_view path) const;
  // The first descendant (depth first, this node included) with that name.
  Node* FindDeep(std::string_view name, bool includeInactive = true) const;

  RectTransform& Rect() { return _rect; }
  const RectTransform& Rect() const { return _rect; }

  template <class T, class... Args>
  T* AddComponent(Args&&... args);
  template <class T>
  T* GetComponent() const;
  template <class T>
  T* GetComponentInChildren(bool includeInactive = false) const;
  template <class T>
  std::vector<T*> GetComponentsInChildren(bool includeInactive = false) const;
  template <class T>
  void GetComponentsInChildren(std::vector<T*>& out, bool includeInactive = false) const;
  template <class T>
  T* GetComponentInParent() const;
  const ComponentList& Components() const { return _components; }

  // Fast paths for the draw and hit-test passes (at most one of each per node).
  Graphic* GetGraphic() const { return _graphic; }
  CanvasGroup* GetCanvasGroup() const { return _canvasGroup; }
  RectMask* GetRectMask() const { return _rectMask; }
  Canvas* GetCanvas() const { return _canvas; }

  // A board opened again reuses the last board's blocks.
  static void* operator new(std::size_t bytes) { return recycle::Allocate(bytes); }
  static void operator delete(void* block, std::size_t bytes) noexcept { recycle::Free(block, bytes); }

 private:
  friend class SceneManager;
  friend class Scene;
  friend class CloneMap;
  friend struct NodeAccess;
  explicit Node(std::string name);
  Component* AttachComponent(std::unique_ptr<Component> c, std::unique_ptr<Component> (*cloner)(const Component&),
                             bool hasUpdate, bool hasLateUpdate);
  static std::unique_ptr<Node> CloneTree(const Node& original, CloneMap& map);
  void AdoptChild(std::unique_ptr<Node> child, int index);
  std::unique_ptr<Node> DetachFromOwner();
  void RefreshActivation();
  void NotifyChildrenChanged();

  std::string _name;
  std::uint64_t _instanceId = 0;
  bool _activeSelf = true;
  bool _activeInHierarchy = false;
  bool _destroyPending = false;
  bool _detached = false;  // template prototype: never active
  Node* _parent = nullptr;
  Scene* _scene = nullptr;  // roots only
  NodeList _children;
  ComponentList _components;
  RectTransform _rect;
  Graphic* _graphic = nullptr;
  CanvasGroup* _canvasGroup = nullptr;
  RectMask* _rectMask = nullptr;
  Canvas* _canvas = nullptr;
};

// Original → copy, for components that hold references inside a copied tree.
class CloneMap {
 public:
  Node* Map(Node* original) const {
    auto it = _nodes.find(original);
    return it == _nodes.end() ? original : it->second;
  }
  template <class T>
  T* Map(T* original) const {
    if constexpr (std::is_base_of_v<Component, T>) {
      auto it = _components.find(original);
      return it == _components.end() ? original : static_cast<T*>(it->second);
    } else {
      return original;
    }
  }

 private:
  friend class Node;
  std::unordered_map<const Node*, Node*> _nodes;
  std::unordered_map<const Component*, Component*> _components;
};

// Removes a node and its subtree (or one component) after the current phase of the frame.
void Destroy(Node* node);
void Destroy(Component* component);
// Removes at once; never call it on a node whose component is running its hook.
void DestroyImmediate(Node* node);

// A template (prefab): a builder function or a prototype node tree that Instantiate copies.
class Template {
 public:
  using Builder = std::function<Node*(Node* parent)>;
  Template() = default;
  Template(Builder builder) : _builder(std::move(builder)) {}  // NOLINT: implicit by design
  // Takes a detached prototype (Node::CreateDetached); its components must be copyable.
  static Template FromPrototype(std::unique_ptr<Node> prototype);
  bool Empty() const { return !_builder && !_prototype; }
  const Node* Prototype() const { return _prototype.get(); }
  Node* Instantiate(Node* parent) const;

 private:
  Builder _builder;
  std::shared_ptr<Node> _prototype;
};

Node* Instantiate(const Template& t, Node* parent);
// Deep copy of a node tree (components copied through their copy constructors).
Node* Instantiate(const Node& original, Node* parent);

// ---- implementation -------------------------------------------------------------------------------

template <class T, class... Args>
T* Node::AddComponent(Args&&... args) {
  static_assert(std::is_base_of_v<Component, T>, "AddComponent needs a Component");
  auto c = std::make_unique<T>(std::forward<Args>(args)...);
  T* raw = c.get();
  std::unique_ptr<Component> (*cloner)(const Component&) = nullptr;
  if constexpr (std::is_copy_constructible_v<T>) {
    cloner = [](const Component& src) -> std::unique_ptr<Component> {
      return std::make_unique<T>(static_cast<const T&>(src));
    };
  }
  // Only components that override Update / LateUpdate take a place in the per-frame lists.
  // (An override that is not accessible here counts as an override.)
  constexpr bool hasUpdate = [] {
    if constexpr (requires { &T::Update; })
      return !std::is_same_v<decltype(&T::Update), void (Component::*)()>;
    else
      return true;
  }();
  constexpr bool hasLateUpdate = [] {
    if constexpr (requires { &T::LateUpdate; })
      return !std::is_same_v<decltype(&T::LateUpdate), void (Component::*)()>;
    else
      return true;
  }();
  AttachComponent(std::move(c), cloner, hasUpdate, hasLateUpdate);
  return raw;
}

template <class T>
T* Node::GetComponent() const {
  for (const auto& c : _components) {
    if (c->IsDestroyed()) continue;
    if (auto* t = dynamic_cast<T*>(c.get())) return t;
  }
  return nullptr;
}

template <class T>
T* Node::GetComponentInChildren(bool includeInactive) const {
  if (!includeInactive && !_activeInHierarchy && !_detached) return nullptr;
  if (auto* t = GetComponent<T>()) return t;
  for (const auto& child : _children) {
    if (!includeInactive && !child->_activeSelf) continue;
    if (auto* t = child->GetComponentInChildren<T>(includeInactive)) return t;
  }
  return nullptr;
}

template <class T>
void Node::GetComponentsInChildren(std::vector<T*>& out, bool includeInactive) const {
  if (!includeInactive && !_activeInHierarchy && !_detached) return;
  for (const auto& c : _components) {
    if (c->IsDestroyed()) continue;
    if (auto* t = dynamic_cast<T*>(c.get())) out.push_back(t);
  }
  for (const auto& child : _children) {
    if (!includeInactive && !child->_activeSelf) continue;
    child->GetComponentsInChildren<T>(out, includeInactive);
  }
}

template <class T>
std::vector<T*> Node::GetComponentsInChildren(bool includeInactive) const {
  std::vector<T*> out;
  GetComponentsInChildren<T>(out, includeInactive);
  return out;
}

template <class T>
T* Node::GetComponentInParent() const {
  for (const Node* n = this; n; n = n->_parent) {
    if (auto* t = n->GetComponent<T>()) return t;
  }
  return nullptr;
}

template <class T>
T* Component::GetComponent() const {
  return _node ? _node->GetComponent<T>() : nullptr;
}

}  // namespace engine
