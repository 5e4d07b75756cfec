#pragma once
// Every popup template the game registers with the popup system, in registration order.
#include <vector>

#include "popups/PopupSystemJob.h"

namespace game {

std::vector<PopupSystemJob::PopupBuilder> GamePopups();

}  // namespace game
