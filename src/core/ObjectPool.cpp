/*
 * Makes instances from templates and finds a pooled object's component by its exact runtime type.
 */
#include "core/ObjectPool.h"

#include "base/TypeName.h"

namespace core {

engine::Node* PoolTemplate::Instantiate(engine::Node* parent) const {
  if (!_template.Empty()) return _template.Instantiate(parent);
  // The handle is checked at each use, so an original destroyed since registration leads to null
  // instead of a copy.
  if (const engine::Node* original = _original.Get()) return engine::Instantiate(*original, parent);
  return nullptr;
}

const engine::Node* PoolTemplate::Source() const {
  if (const engine::Node* original = _original.Get()) return original;
  return _template.Prototype();
}

engine::Component* ObjectPoolByType::GetComponent(std::type_index type) {
  // Takes a spare out of the pool or makes a new object; an unregistered type raises a Failure.
  engine::Node* node = Get(type);
  if (!node) return nullptr;
  for (const auto& component : node->Components()) {
    if (std::type_index(typeid(*component)) == type) return component.get();
  }
  return nullptr;
}

const engine::Component* ObjectPoolByType::GetTemplateComponent(std::type_index type) const {
  const engine::Node* source = GetTemplate(type).Source();
  if (!source) return nullptr;
  for (const auto& component : source->Components()) {
    // Exact comparison: a component of a class derived from the type does not match.
    if (std::type_index(typeid(*component)) == type) return component.get();
  }
  return nullptr;
}

std::string ObjectPoolByType::KeyText(const std::type_index& id) const { return base::SimpleTypeName(id); }

}  // namespace core
