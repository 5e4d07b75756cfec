#pragma once
// Level pictures and other PNG assets decoded into float RGBA pixels. Rows are stored bottom row
// first (element px + width * py is the pixel py rows above the bottom edge), the order the level
// model reads them in.
#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <utility>
#include <vector>

namespace platform {

// One colour, channels 0 … 1.
struct Rgba {
  float r = 0.f;
  float g = 0.f;
  float b = 0.f;
  float a = 0.f;
  friend bool operator==(const Rgba&, const Rgba&) = default;
};

struct Picture {
  std::string name;            // file name without extension; the registry key of level pictures
  std::filesystem::path path;  // where it was read from (empty for pictures made in memory)
  int width = 0;
  int height = 0;
  std::vector<Rgba> pixels;  // width * height, bottom row first

  const Rgba& PixelFromBottom(int px, int py) const { return pixels[px + width * py]; }
};

// Far beyond any picture of our content, and small enough that a forged header can not make the game
// allocate gigabytes: a refused picture is one logged line, never the scene.
inline constexpr std::uint32_t kMaxPictureSide = 4096;
inline constexpr std::uint64_t kMaxPicturePixels = 2048u * 2048u;
inline constexpr std::size_t kMaxPictureFileBytes = 16u << 20;
inline constexpr std::size_t kMaxPictureChunkBytes = 1u << 20;  // one ancillary chunk (text, profile)

// Decodes a PNG file; other formats are refused. A missing, unreadable or oversized file is logged and
// gives nothing.
std::optional<Picture> LoadPicture(const std::filesystem::path& path);
// The width and height a PNG file's header declares, read without decoding it; nothing when the file is
// missing, not a PNG, or larger than a picture may be. Cheap enough to check many files at start-up.
std::optional<std::pair<int, int>> ReadPictureSize(const std::filesystem::path& path);
// Decodes PNG bytes held in memory; `name` is used for the log line and the picture's name.
std::optional<Picture> DecodePicture(std::span<const std::uint8_t> bytes, const std::string& name);
// Encodes a picture as an 8-bit RGBA PNG (channels rounded to the nearest step).
bool SavePicture(const Picture& picture, const std::filesystem::path& path);

}  // namespace platform
