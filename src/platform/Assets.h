#pragma once
// Where this run's content lives (pictures, tables, configuration, sounds). The executable sets it
// once at start from its options; until then (and with no --assets) it is the installed content
// beside the executable (<exe dir>/../share/tessel/assets), else the build's own assets folder.
#include <filesystem>

namespace platform {

std::filesystem::path AssetsRoot();
// An empty path goes back to the default above.
void SetAssetsRoot(const std::filesystem::path& dir);

}  // namespace platform
