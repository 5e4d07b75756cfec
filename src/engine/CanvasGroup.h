#pragma once
// Opacity and input for a subtree: alpha multiplies down the tree; interactable=false makes controls
// below ignore input; blocksRaycasts=false lets touches pass through every graphic below.
#include "engine/Component.h"

namespace engine {

class Node;

class CanvasGroup : public Component {
 public:
  float alpha = 1;
  bool interactable = true;
  bool blocksRaycasts = true;
  // Start a new group: ignore the groups above.
  bool ignoreParentGroups = false;

  CanvasGroup() = default;
  CanvasGroup(const CanvasGroup&) = default;

  // Product of the alphas of the enabled groups from node up.
  static float AlphaInHierarchy(const engine::Node* node);
  // False if an enabled group on node or above is not interactable.
  static bool GroupsAllowInteraction(const engine::Node* node);
  // False if an enabled group on node or above does not block raycasts.
  static bool GroupsBlockRaycasts(const engine::Node* node);
};

}  // namespace engine
