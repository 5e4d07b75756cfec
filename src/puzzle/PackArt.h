#pragma once
// A pack's painted art (icon, turning backdrop, header): only its file is known until something shows
// it. Decoded up front, a dozen packs' art was the largest thing in memory, and a level never shows it.
//
//   tile->Setup(pack.spriteIcon, ...);                    // the menu asks for the picture
//   engine::Sprite::Load(pack.spriteIcon.Path().string())  // or draws the file as a texture
#include <filesystem>
#include <memory>
#include <utility>

#include "platform/Pictures.h"

namespace game {

class PackArt {
 public:
  PackArt() = default;
  explicit PackArt(std::filesystem::path path) : _path(std::move(path)) {}

  // False for a pack without this art.
  explicit operator bool() const { return !_path.empty(); }
  const std::filesystem::path& Path() const { return _path; }
  // Reads and decodes the file now (nothing is kept); null when there is no art or it can not be read.
  std::shared_ptr<const platform::Picture> Decode() const {
    if (_path.empty()) return nullptr;
    auto picture = platform::LoadPicture(_path);
    return picture ? std::make_shared<const platform::Picture>(std::move(*picture)) : nullptr;
  }

 private:
  std::filesystem::path _path;
};

}  // namespace game
