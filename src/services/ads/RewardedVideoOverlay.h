#pragma once
// What the local ad SDK puts on screen while its "video" plays: a full-screen panel above everything
// that swallows touches, so the game behaves as it does under a real video.
#include "engine/Node.h"

namespace game {

class RewardedVideoOverlay {
 public:
  static constexpr const char* kNodeName = "OrbiRewardedVideo";
  static constexpr int kSortingOrder = 30000;

  static void Show();
  static void Hide();
  static bool IsShown();

 private:
  static inline engine::NodeHandle _root;
};

}  // namespace game
