#pragma once
// Reuse of scene objects made from templates (the popup system's popups).
//
//   core::ObjectPool pool;
//   pool.settings.parentTransform = root;
//   pool.Register("coin", coinTemplate);
//   engine::Node* coin = pool.Get("coin");     // a spare (latest returned first) or a new instance
//   pool.Return("coin", coin);                 // kept, set to settings.returnEnabling
//
// Spares stay in the scene under their parent, inactive by default, and the pool holds checked
// handles to them: a spare destroyed by someone else is skipped. An unknown id is a Failure
// ("Can not found template with id: {0}"). maxItem is not enforced, and ClearAll() leaves every pool
// as it is; Clear(id) is the way to drop a pool's spares.
#include <climits>
#include <map>
#include <string>
#include <typeindex>
#include <typeinfo>
#include <vector>

#include "base/Failure.h"
#include "engine/Node.h"

namespace core {

struct ObjectPoolSettings {
  engine::NodeHandle parentTransform;  // parent of new instances; none puts them at the scene root
  int maxItem = INT_MAX;               // not enforced
  bool getEnabling = false;            // active state of an object taken from the pool
  bool returnEnabling = false;         // active state of an object given back
};

// A template: a builder or prototype, or a live node that is copied.
class PoolTemplate {
 public:
  PoolTemplate() = default;
  PoolTemplate(engine::Template t) : _template(std::move(t)) {}        // NOLINT: implicit by design
  PoolTemplate(const engine::Node* original) : _original(original) {}  // NOLINT: implicit by design

  engine::Node* Instantiate(engine::Node* parent) const;
  // The node a component would be read from: the live original or the prototype; null for builders.
  const engine::Node* Source() const;

 private:
  engine::Template _template;
  engine::NodeHandle _original;
};

template <class Key>
class BasicObjectPool {
 public:
  ObjectPoolSettings settings;

  virtual ~BasicObjectPool() = default;

  // Gives the id a new, empty stack of spares (an earlier stack is dropped, its objects kept alive).
  void Register(const Key& id, PoolTemplate tmpl) {
    _templates.insert_or_assign(id, std::move(tmpl));
    _pools.insert_or_assign(id, std::vector<engine::NodeHandle>{});
  }

  const PoolTemplate& GetTemplate(const Key& id) const {
    auto it = _templates.find(id);
    if (it == _templates.end()) throw base::Failure::Make(base::kTemplateNotFound, KeyText(id));
    return it->second;
  }

  engine::Node* Get(const Key& id) {
    auto pool = _pools.find(id);
    if (pool == _pools.end()) throw base::Failure::Make(base::kTemplateNotFound, KeyText(id));
    engine::Node* node = nullptr;
    auto& spares = pool->second;
    while (!node && !spares.empty()) {
      node = spares.back().Get();
      spares.pop_back();
      if (node && node->IsDestroyPending()) node = nullptr;
    }
    if (!node) node = GetTemplate(id).Instantiate(settings.parentTransform.Get());
    if (node) node->SetActive(settings.getEnabling);
    return node;
  }

  // Unknown ids: the object is neither kept nor destroyed.
  void Return(const Key& id, engine::Node* node) {
    auto pool = _pools.find(id);
    if (pool == _pools.end() || !node) return;
    pool->second.push_back(node->Handle());
    node->SetActive(settings.returnEnabling);
  }

  // Destroys the id's spares and forgets its template; the empty stack stays.
  void Clear(const Key& id) {
    auto pool = _pools.find(id);
    if (pool != _pools.end()) {
      for (auto& handle : pool->second) {
        if (engine::Node* node = handle.Get()) engine::Destroy(node);
      }
      pool->second.clear();
    }
    _templates.erase(id);
  }

  void ClearAll() {}

  bool IsRegistered(const Key& id) const { return _templates.count(id) > 0; }
  std::size_t SpareCount(const Key& id) const {
    auto pool = _pools.find(id);
    return pool == _pools.end() ? 0 : pool->second.size();
  }

 protected:
  virtual std::string KeyText(const Key& id) const {
    if constexpr (std::is_convertible_v<const Key&, std::string>) {
      return std::string(id);
    } else if constexpr (requires { base::ToLogString(id); }) {
      return base::ToLogString(id);
    } else {
      return "?";
    }
  }

  std::map<Key, PoolTemplate> _templates;
  std::map<Key, std::vector<engine::NodeHandle>> _pools;
};

using ObjectPool = BasicObjectPool<std::string>;

// Templates keyed by the runtime type of a component on them.
class ObjectPoolByType : public BasicObjectPool<std::type_index> {
 public:
  using BasicObjectPool<std::type_index>::Register;
  using BasicObjectPool<std::type_index>::Get;
  using BasicObjectPool<std::type_index>::GetTemplate;
  using BasicObjectPool<std::type_index>::Return;
  using BasicObjectPool<std::type_index>::Clear;

  // The component's node becomes the template of the component's runtime type.
  void Register(const engine::Component* component) {
    if (component) Register(std::type_index(typeid(*component)), PoolTemplate(component->Node()));
  }

  // A template (builder or prototype) whose instances carry a T.
  template <class T>
  void Register(PoolTemplate tmpl) {
    Register(std::type_index(typeid(T)), std::move(tmpl));
  }

  template <class T>
  T* Get() {
    engine::Node* node = Get(std::type_index(typeid(T)));
    return node ? node->GetComponent<T>() : nullptr;
  }
  // The component of exactly that type on a pooled object.
  engine::Component* GetComponent(std::type_index type);

  // The template's component of exactly that type; null for builder templates.
  const engine::Component* GetTemplateComponent(std::type_index type) const;

  template <class T>
  T* GetTemplate() const {
    const engine::Node* source = GetTemplate(std::type_index(typeid(T))).Source();
    return source ? source->GetComponent<T>() : nullptr;
  }

  void Return(engine::Component* component) {
    if (component) Return(std::type_index(typeid(*component)), component->Node());
  }

  template <class T>
  void Clear() {
    Clear(std::type_index(typeid(T)));
  }

 protected:
  std::string KeyText(const std::type_index& id) const override;
};

}  // namespace core
