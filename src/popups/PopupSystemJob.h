#pragma once
// Boot step: makes the popup system (its canvas, fader and transition from the popup settings),
// keeps it across scene loads, registers the popup templates in order and publishes it through
// Locator<PopupSystem>.
#include <functional>
#include <vector>

#include "core/Job.h"
#include "popups/PopupConfig.h"

namespace engine {
class Node;
}

namespace game {

class Popup;
class PopupSystem;

class PopupSystemJob : public core::Job {
 public:
  // Builds one popup template under parent and returns its popup component.
  using PopupBuilder = std::function<Popup*(engine::Node* parent)>;

  PopupSystemJob(PopupConfig config, std::vector<PopupBuilder> popups) : _config(config), _popups(std::move(popups)) {}

  // The popups every game build registers (confirm and notice; the game adds its own).
  static std::vector<PopupBuilder> CommonPopups();
  // The system's object without any template: a canvas above the screens, the fader, the system.
  static PopupSystem* CreateSystem(const PopupConfig& config, int sortingOrder = 100);

  PopupSystem* System() const { return _system; }

 protected:
  void Execute() override;

 private:
  PopupConfig _config;
  std::vector<PopupBuilder> _popups;
  PopupSystem* _system = nullptr;
};

}  // namespace game
