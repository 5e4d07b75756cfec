#pragma once
// Lets a later scene run without the splash: `tessel --scene MainGame --level ID` or a test that
// builds "MainMenu" directly. Registers the services the real boot registers (layout settings and
// helper, catalogue, fade screen, preferences, records, popups) and starts the records, popup,
// validator and level-table jobs one after another; no background service (ads, analytics, cloud) runs.
//
//   sceneRoot->AddComponent<game::FakeBootstrap>();   // first thing a scene builder does
#include "engine/Component.h"
#include "scenes/Bootstrap.h"

namespace game {

class FakeBootstrap : public engine::Component {
 public:
  // The same flag as the splash boot's: whichever boots first, the other does nothing.
  static inline bool& HasRun = Bootstrap::HasRun;

  // Boots at once when nothing booted yet.
  void Awake() override;

  // Runs the development boot without a scene object (tests, tools).
  static void Boot();

  // Tests only: forget the boot and the services it made (the splash boot's too), so the next one
  // starts from the data root and assets of that test.
  static void Reset();
};

}  // namespace game
