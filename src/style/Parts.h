#pragma once
// What a builder hands back: the buttons, texts and nodes it made, as typed handles its component
// keeps, so the component never looks its own children up by name again.
//
//   struct Parts {
//     engine::ui::Text* message = nullptr;
//     engine::ui::Button* yes = nullptr;
//     auto Tie() { return std::tie(message, yes); }   // every member, in any order
//   };
//   void OnCloned(const engine::CloneMap& map) override { style::RemapParts(_parts, map); }
//
// A popup template is copied when it is shown, and the copy's handles must point at the copy's own
// nodes: RemapParts re-points them, and a handle the copy does not hold becomes null (and is logged)
// instead of quietly pointing into the template.
#include <cstddef>
#include <string>
#include <tuple>
#include <type_traits>
#include <vector>

#include "base/Log.h"
#include "base/TypeName.h"
#include "engine/Component.h"
#include "engine/Node.h"

namespace game::style {

namespace parts_detail {

template <class P>
constexpr std::size_t TiedCount() {
  using Tied = decltype(std::declval<P&>().Tie());
  return std::tuple_size_v<Tied>;
}

// A parts struct holds pointers only, so its size tells whether Tie() names every member.
template <class P>
constexpr void CheckComplete() {
  static_assert(sizeof(P) == TiedCount<P>() * sizeof(void*), "Tie() must name every member of the parts");
}

inline const engine::Node* NodeOf(const engine::Node* node) { return node; }
inline const engine::Node* NodeOf(const engine::Component* component) {
  return component ? component->Node() : nullptr;
}

template <class T>
T* Remap(T* original, const engine::CloneMap& map, const char* owner, std::size_t index) {
  if (!original) return nullptr;
  T* copy = map.Map(original);
  if (copy == original) {
    base::Log::Error("[UI] {0}: part {1} is outside the copied tree", owner, index);
    return nullptr;
  }
  return copy;
}

}  // namespace parts_detail

// Points every handle of a copied component's parts at the copy's nodes.
template <class P>
void RemapParts(P& parts, const engine::CloneMap& map) {
  parts_detail::CheckComplete<P>();
  const std::string owner = base::DemangledTypeName(typeid(P));
  std::size_t index = 0;
  std::apply([&](auto&... part) { ((part = parts_detail::Remap(part, map, owner.c_str(), index++)), ...); },
             parts.Tie());
}

// The positions (in Tie() order) of handles that are null or not under root; empty when all are in
// place. Tests run it over every template and its copies.
template <class P>
std::vector<std::size_t> MissingParts(P& parts, const engine::Node* root) {
  parts_detail::CheckComplete<P>();
  std::vector<std::size_t> missing;
  std::size_t index = 0;
  std::apply(
      [&](auto*&... part) {
        (
            (void)[&] {
              const engine::Node* node = parts_detail::NodeOf(part);
              if (!node || !root || !node->IsChildOf(root)) missing.push_back(index);
              ++index;
            }(),
            ...);
      },
      parts.Tie());
  return missing;
}

}  // namespace game::style
