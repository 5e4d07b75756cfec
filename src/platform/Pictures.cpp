#include "platform/Pictures.h"

#include <stb_image.h>
#include <stb_image_write.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <iterator>

#include "base/Log.h"

namespace platform {
namespace {

std::optional<Picture> FromRgba8(const unsigned char* data, int w, int h, const std::string& name) {
  Picture pic;
  pic.name = name;
  pic.width = w;
  pic.height = h;
  pic.pixels.resize(static_cast<std::size_t>(w) * static_cast<std::size_t>(h));
  // stb gives the top row first; flip so that row 0 is the bottom edge.
  for (int row = 0; row < h; ++row) {
    const unsigned char* src = data + static_cast<std::size_t>(row) * w * 4;
    Rgba* dst = pic.pixels.data() + static_cast<std::size_t>(h - 1 - row) * w;
    for (int x = 0; x < w; ++x) {
      dst[x] = Rgba{src[4 * x] / 255.f, src[4 * x + 1] / 255.f, src[4 * x + 2] / 255.f, src[4 * x + 3] / 255.f};
    }
  }
  return pic;
}

unsigned char ToByte(float v) {
  return static_cast<unsigned char>(std::lround(std::clamp(v, 0.f, 1.f) * 255.f));
}

}  // namespace

std::optional<Picture> DecodePicture(std::span<const std::uint8_t> bytes, const std::string& name) {
  if (bytes.empty()) {
    base::Log::Error("[Pictures] Empty picture data: {0}", name);
    return std::nullopt;
  }
  int w = 0, h = 0, channels = 0;
  unsigned char* data = stbi_load_from_memory(bytes.data(), static_cast<int>(bytes.size()), &w, &h, &channels, 4);
  if (!data) {
    base::Log::Error("[Pictures] Can not decode picture {0}: {1}", name, stbi_failure_reason());
    return std::nullopt;
  }
  std::optional<Picture> pic;
  if (w > 0 && h > 0) pic = FromRgba8(data, w, h, name);
  stbi_image_free(data);
  if (!pic) base::Log::Error("[Pictures] Picture has no pixels: {0}", name);
  return pic;
}

std::optional<Picture> LoadPicture(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    base::Log::Error("[Pictures] Can not open picture: {0}", path.string());
    return std::nullopt;
  }
  std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  auto pic = DecodePicture(bytes, path.string());
  if (!pic) return std::nullopt;
  pic->name = path.stem().string();
  pic->path = path;
  return pic;
}

bool SavePicture(const Picture& picture, const std::filesystem::path& path) {
  if (picture.width <= 0 || picture.height <= 0 ||
      picture.pixels.size() != static_cast<std::size_t>(picture.width) * picture.height) {
    base::Log::Error("[Pictures] Can not save an empty picture: {0}", path.string());
    return false;
  }
  std::vector<unsigned char> rgba(picture.pixels.size() * 4);
  for (int row = 0; row < picture.height; ++row) {
    for (int x = 0; x < picture.width; ++x) {
      const Rgba& p = picture.PixelFromBottom(x, picture.height - 1 - row);
      unsigned char* dst = rgba.data() + (static_cast<std::size_t>(row) * picture.width + x) * 4;
      dst[0] = ToByte(p.r);
      dst[1] = ToByte(p.g);
      dst[2] = ToByte(p.b);
      dst[3] = ToByte(p.a);
    }
  }
  std::vector<unsigned char> encoded;
  auto sink = [](void* ctx, void* data, int size) {
    auto* out = static_cast<std::vector<unsigned char>*>(ctx);
    auto* bytes = static_cast<unsigned char*>(data);
    out->insert(out->end(), bytes, bytes + size);
  };
  if (!stbi_write_png_to_func(sink, &encoded, picture.width, picture.height, 4, rgba.data(), picture.width * 4)) {
    base::Log::Error("[Pictures] Can not encode picture: {0}", path.string());
    return false;
  }
  std::ofstream out(path, std::ios::binary);
  out.write(reinterpret_cast<const char*>(encoded.data()), static_cast<std::streamsize>(encoded.size()));
  if (!out) {
    base::Log::Error("[Pictures] Can not write picture: {0}", path.string());
    return false;
  }
  return true;
}

}  // namespace platform
