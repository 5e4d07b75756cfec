/*
 * Keeps one process-wide map from names to node handles; a later registration under the same name
 * wins.
 */
#include "core/GOTag.h"

namespace core {

// Built on first use, so registering does not depend on static initialisation order.
std::map<std::string, engine::NodeHandle, std::less<>>& GOTagManager::Objects() {
  static std::map<std::string, engine::NodeHandle, std::less<>> objects;
  return objects;
}

void GOTagManager::Register(const std::string& name, engine::Node* object) {
  Objects().insert_or_assign(name, engine::NodeHandle(object));
}

engine::Node* GOTagManager::Get(std::string_view name) {
  auto it = Objects().find(name);
  return it == Objects().end() ? nullptr : it->second.Get();
}

void GOTagManager::Clear() { Objects().clear(); }

}  // namespace core
