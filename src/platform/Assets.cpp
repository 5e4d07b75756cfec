#include "platform/Assets.h"

#include "BuildInfo.h"

namespace platform {
namespace {
std::filesystem::path& Root() {
  static std::filesystem::path root;
  return root;
}
}  // namespace

std::filesystem::path AssetsRoot() {
  const auto& root = Root();
  return root.empty() ? std::filesystem::path(tessel::build::kAssetsDir) : root;
}

void SetAssetsRoot(const std::filesystem::path& dir) { Root() = dir; }

}  // namespace platform
