#pragma once
// Lets a later scene run without the splash: `tessel --scene MainGame --level ID` or a test that
// builds "MainMenu" directly. Registers the services the real boot registers (layout settings and
// helper, catalogue, fade screen, records, popups) and starts the records, popup, validator and
// level-table jobs one after another; no background service (ads, analytics, cloud) runs.
//
//   sceneRoot->AddComponent<game::FakeBootstrap>();   // first thing a scene builder does
#include <memory>
#include <optional>

#include "engine/Component.h"
#include "engine/Node.h"

namespace game {

class DataSystem;
class GameLevelConfigs;
class VisualConfigs;
class VisualHelper;

class FakeBootstrap : public engine::Component {
 public:
  // True once a boot (this one or the splash scene's) has run in this process.
  static inline bool HasRun = false;

  // Boots at once when nothing booted yet.
  void Awake() override;

  // Runs the development boot without a scene object (tests, tools).
  static void Boot();

  // Tests only: forget the boot and the services it made, so the next one starts from the data root
  // and assets of that test.
  static void Reset();
};

}  // namespace game
