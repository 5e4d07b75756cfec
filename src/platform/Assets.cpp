/*
 * Resolves the content folder anew on each call, so a path set later takes effect at once. The
 * search for an installed copy runs only once, and its result is kept even when empty.
 */
#include "platform/Assets.h"

#include <system_error>

#include "BuildInfo.h"

namespace platform {
namespace {

std::filesystem::path& Root() {
  static std::filesystem::path root;
  return root;
}

// An installed game keeps its content in <prefix>/share/tessel/assets beside <prefix>/bin/tessel.
std::filesystem::path InstalledRoot() {
  std::error_code error;
  const auto exe = std::filesystem::read_symlink("/proc/self/exe", error);
  // An unreadable link, as on systems without /proc, counts as not installed instead of throwing.
  if (error || exe.empty()) return {};
  auto dir = exe.parent_path().parent_path() / "share" / "tessel" / "assets";
  // The config subfolder must exist for the folder to be accepted.
  if (!std::filesystem::is_directory(dir / "config", error)) return {};
  return dir;
}

}  // namespace

std::filesystem::path AssetsRoot() {
  const auto& root = Root();
  if (!root.empty()) return root;
  static const std::filesystem::path installed = InstalledRoot();
  return installed.empty() ? std::filesystem::path(tessel::build::kAssetsDir) : installed;
}

void SetAssetsRoot(const std::filesystem::path& dir) { Root() = dir; }

}  // namespace platform
