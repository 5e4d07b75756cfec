#pragma once
// The first scene the application opens: it gives the platform a frame to settle, then loads the
// splash scene where the boot sequence runs.
#include "engine/Component.h"
#include "engine/Routine.h"

namespace game {

inline constexpr const char* kStartSceneName = "StartScene";

class StartScene : public engine::Component {
 public:
  void Start() override;

 private:
  static engine::Routine Run();
};

// Registers "StartScene" with the scene manager.
void RegisterStartScene();

}  // namespace game
