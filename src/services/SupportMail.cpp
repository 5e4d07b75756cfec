/*
 * Builds the link that opens a support mail: one overload gathers the settings and build values,
 * the other only joins them.
 */
#include "services/SupportMail.h"

#include "base/Locator.h"
#include "base/Log.h"
#include "platform/AppInfo.h"
#include "services/DeploymentSettings.h"

namespace game {

// The subject is already percent-encoded: version 1.2 and build 7 show as "[TesselPuzzle 1.2(7)]
// Support".
std::string SupportMailLink(const std::string& address, const std::string& version, int build) {
  return "mailto:?to=" + address + "&subject=%5BTesselPuzzle%20" + version + "(" + std::to_string(build) +
         ")%5D%20Support";
}

std::string SupportMailLink() {
  const auto* settings = base::Locator<DeploymentSettings>::Instance();
  if (!settings || settings->supportEmail.empty()) base::Log::Warning("[Support] no support address is configured");
  return SupportMailLink(settings ? settings->supportEmail : std::string(), platform::AppInfo::VersionText(),
                         platform::AppInfo::BuildNumber());
}

}  // namespace game
