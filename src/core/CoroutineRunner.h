#pragma once
// The component on a runner's scene object: turns the frame loop's hooks into the runner's passes.
// Each callback is raised only when bound.
#include "base/Delegate.h"
#include "engine/Component.h"

namespace core {

class CoroutineRunner : public engine::Component {
 public:
  CoroutineRunner() = default;

  base::Action OnUpdate;
  base::Action OnLateUpdate;
  base::Action OnAppPause;
  base::Action OnAppResume;

  // Called by the application's pause and resume notifications.
  void RaiseAppPause() {
    if (OnAppPause) OnAppPause();
  }
  void RaiseAppResume() {
    if (OnAppResume) OnAppResume();
  }

 protected:
  void Update() override {
    if (OnUpdate) OnUpdate();
  }
  void LateUpdate() override {
    if (OnLateUpdate) OnLateUpdate();
  }
};

}  // namespace core
