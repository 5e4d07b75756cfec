#pragma once
// The support mail link the feedback prompt and the settings open: to the support address, with a
// subject naming the product, version and build so we can tell reports apart.
#include <string>

namespace game {

// "mailto:?to=<address>&subject=%5BTesselPuzzle%20<version>(<build>)%5D%20Support", the address
// from the deployment settings (empty when none is registered).
std::string SupportMailLink();
std::string SupportMailLink(const std::string& address, const std::string& version, int build);

}  // namespace game
