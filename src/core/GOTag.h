#pragma once
// A registry of scene objects by name, for code that must reach a well-known object without a path.
// A GOTag component registers its node under tagName when the node is created (Awake). Entries are not
// removed when their objects die; Get then yields nullptr.
#include <map>
#include <string>
#include <string_view>

#include "engine/Component.h"
#include "engine/Node.h"

namespace core {

class GOTagManager {
 public:
  // Replaces an earlier object of that name.
  static void Register(const std::string& name, engine::Node* object);
  static engine::Node* Get(std::string_view name);
  static void Clear();

 private:
  static std::map<std::string, engine::NodeHandle, std::less<>>& Objects();
};

class GOTag : public engine::Component {
 public:
  GOTag() = default;
  explicit GOTag(std::string tag) : tagName(std::move(tag)) {}
  GOTag(const GOTag& o) : engine::Component(o), tagName(o.tagName) {}

  std::string tagName;

 protected:
  void Awake() override { GOTagManager::Register(tagName, Node()); }
};

}  // namespace core
