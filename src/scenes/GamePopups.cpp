#include "scenes/GamePopups.h"

namespace game {

std::vector<PopupSystemJob::PopupBuilder> GamePopups() {
  std::vector<PopupSystemJob::PopupBuilder> popups = PopupSystemJob::CommonPopups();
  return popups;
}

}  // namespace game
