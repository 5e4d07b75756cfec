/*
 * Turns PNG data into float pictures and back, and can read a picture's size from the file header
 * alone. LoadPicture reads a file into memory under a size limit and passes it to DecodePicture,
 * which checks the signature and the chunk lengths, decodes to 8-bit RGBA with libpng or stb, and
 * hands the result to FromRgba8 for the flip to bottom row first. SavePicture reverses the flip
 * and encodes with stb. Failures come back as an empty optional or false; loading, decoding and
 * saving also log the reason, while ReadPictureSize stays silent. No state is kept between calls.
 */
#include "platform/Pictures.h"

// The browser build has no libpng: stb decodes there, behind the same PNG-only check and limits. The
// fuzz build compiles that reader natively too (TESSEL_PICTURES_STB).
#if defined(__EMSCRIPTEN__) && !defined(TESSEL_PICTURES_STB)
#define TESSEL_PICTURES_STB 1
#endif
#ifdef TESSEL_PICTURES_STB
#include <stb_image.h>
#else
#include <png.h>
#endif
#include <stb_image_write.h>

#include <algorithm>
#include <cmath>
#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <system_error>

#include "base/Log.h"

namespace platform {
namespace {

#ifndef TESSEL_PICTURES_STB
// What libpng's callbacks share with the decoder. Only trivially destructible members: libpng leaves
// an error by longjmp.
struct PngSource {
  // Borrowed from the caller, who keeps the data alive while libpng reads. offset never exceeds
  // size.
  const std::uint8_t* bytes = nullptr;
  std::size_t size = 0;
  std::size_t offset = 0;
  png_uint_32 width = 0;
  png_uint_32 height = 0;
  // A fixed array rather than a string, since a jump out of libpng would skip a destructor.
  char error[160] = "";
};

// libpng requires its error handler not to return. The message is copied into the source, cut to
// 159 characters if longer, and control jumps to the setjmp in ReadPng.
void OnPngError(png_structp png, png_const_charp message) {
  auto* source = static_cast<PngSource*>(png_get_error_ptr(png));
  std::snprintf(source->error, sizeof source->error, "%s", message ? message : "libpng error");
  png_longjmp(png, 1);
}

void OnPngWarning(png_structp, png_const_charp) {}  // ancillary-chunk trouble; the pixels still decode

void OnPngRead(png_structp png, png_bytep out, std::size_t count) {
  auto* source = static_cast<PngSource*>(png_get_io_ptr(png));
  // Comparing with what is left avoids an overflowing sum: at offset 90 of 100 bytes, a request
  // for 20 exceeds the remaining 10. png_error does not return, so the copy below is not reached.
  if (count > source->size - source->offset) png_error(png, "the file ends early");
  std::memcpy(out, source->bytes + source->offset, count);
  source->offset += count;
}

// Decodes into 8-bit RGBA, top row first. False with source.error set when libpng refuses the file or
// the picture is larger than we accept. The vectors belong to the caller so that the longjmp back to
// here skips no destructor.
bool ReadPng(png_structp png, png_infop info, PngSource& source, std::vector<std::uint8_t>& rgba,
             std::vector<png_bytep>& rows) {
  // Returns 0 on the first pass. A later libpng error lands here again with a nonzero value and
  // source.error already filled, so this has to come before the other libpng calls in this
  // function.
  if (setjmp(png_jmpbuf(png))) return false;
  png_set_read_fn(png, &source, OnPngRead);
  // These limits must be set before png_read_info, which reads the header and the chunks ahead of
  // the pixels and allocates for them.
  png_set_user_limits(png, kMaxPictureSide, kMaxPictureSide);
  png_set_chunk_malloc_max(png, kMaxPictureChunkBytes);
  png_set_chunk_cache_max(png, 64);
  png_read_info(png, info);

  png_uint_32 w = 0, h = 0;
  int depth = 0, colour = 0;
  png_get_IHDR(png, info, &w, &h, &depth, &colour, nullptr, nullptr, nullptr);
  // Both sides can be within their limit and the area still too large: 4096x1024 is exactly the
  // 4194304 pixels allowed, 4096x2048 is refused.
  if (static_cast<std::uint64_t>(w) * h > kMaxPicturePixels) {
    std::snprintf(source.error, sizeof source.error, "%ux%u pixels is more than a picture may have",
                  static_cast<unsigned>(w), static_cast<unsigned>(h));
    return false;
  }
  png_set_expand(png);  // palette and low-bit grey to 8 bits, tRNS to alpha
  // Together with the neighbouring calls this brings each PNG colour type to four 8-bit channels.
  // They are requests that png_read_update_info puts into effect, so they must come before it.
  png_set_scale_16(png);
  png_set_gray_to_rgb(png);
  // Pictures without alpha become opaque; an alpha channel that already exists is left alone.
  png_set_add_alpha(png, 0xFF, PNG_FILLER_AFTER);
  png_set_interlace_handling(png);
  png_read_update_info(png, info);
  // The row pointers below are w * 4 bytes apart, so a longer row would write past its slot. A
  // picture 300 wide must report 1200 bytes.
  if (png_get_rowbytes(png, info) != static_cast<std::size_t>(w) * 4) png_error(png, "unexpected row layout");

  // May throw bad_alloc, which DecodePicture catches; no libpng call is on the stack at this
  // point.
  rgba.resize(static_cast<std::size_t>(w) * h * 4);
  rows.resize(h);
  for (png_uint_32 y = 0; y < h; ++y) rows[y] = rgba.data() + static_cast<std::size_t>(y) * w * 4;
  png_read_image(png, rows.data());
  // Reads on to the end of the file's chunks, so a file cut off after its pixels is refused as
  // well.
  png_read_end(png, nullptr);
  source.width = w;
  source.height = h;
  return true;
}

#endif

// Expects w * h * 4 bytes. Channels are divided by 255, so 255 becomes 1 and 51 becomes 0.2.
Picture FromRgba8(const unsigned char* data, int w, int h, const std::string& name) {
  Picture pic;
  pic.name = name;
  pic.width = w;
  pic.height = h;
  pic.pixels.resize(static_cast<std::size_t>(w) * static_cast<std::size_t>(h));
  // PNG gives the top row first; flip so that row 0 is the bottom edge.
  for (int row = 0; row < h; ++row) {
    const unsigned char* src = data + static_cast<std::size_t>(row) * w * 4;
    // With h = 3, source row 0 goes to row 2, row 1 stays and row 2 goes to row 0.
    Rgba* dst = pic.pixels.data() + static_cast<std::size_t>(h - 1 - row) * w;
    for (int x = 0; x < w; ++x) {
      dst[x] = Rgba{src[4 * x] / 255.f, src[4 * x + 1] / 255.f, src[4 * x + 2] / 255.f, src[4 * x + 3] / 255.f};
    }
  }
  return pic;
}

// Null when no chunk up to IEND declares more data than a picture file may hold, else why. Decoders
// size some buffers (libpng's text chunks) from the declared length before reading, so a forged
// length in a tiny file would make them ask for gigabytes. Truncated files fail in the decoder.
const char* ChunkLengthsFit(std::span<const std::uint8_t> bytes) {
  // The caller has checked for at least 8 bytes; with fewer, the unsigned subtraction below would
  // wrap around.
  std::size_t at = 8;  // after the signature
  while (bytes.size() - at >= 8) {
    const std::uint8_t* c = bytes.data() + at;
    // PNG lengths are big-endian: the bytes 0, 0, 1, 2 give 258.
    const std::uint32_t length =
        (std::uint32_t{c[0]} << 24) | (std::uint32_t{c[1]} << 16) | (std::uint32_t{c[2]} << 8) | c[3];
    if (length > kMaxPictureFileBytes) return "a chunk declares more data than a picture may have";
    // A chunk takes 12 bytes besides its data: length, type and checksum, 4 each. Stopping when it
    // does not fit in the remaining bytes also keeps the offset from passing the end.
    if (std::memcmp(c + 4, "IEND", 4) == 0 || bytes.size() - at < 12 + std::size_t{length}) break;
    // A header chunk with 13 data bytes moves the offset from 8 to 33.
    at += 12 + length;
  }
  return nullptr;
}

// Clamps before scaling, so values outside 0 … 1 do not wrap: 1.5 gives 255, and 0.5 gives 127.5,
// rounded to 128.
unsigned char ToByte(float v) { return static_cast<unsigned char>(std::lround(std::clamp(v, 0.f, 1.f) * 255.f)); }

}  // namespace

std::optional<Picture> DecodePicture(std::span<const std::uint8_t> bytes, const std::string& name) {
  if (bytes.empty()) {
    base::Log::Error("[Pictures] Empty picture data: {0}", name);
    return std::nullopt;
  }
  if (bytes.size() > kMaxPictureFileBytes) {
    base::Log::Error("[Pictures] Picture {0} is {1} bytes, more than a picture may have", name, bytes.size());
    return std::nullopt;
  }
#ifdef TESSEL_PICTURES_STB
  static constexpr std::uint8_t kPngSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  // stb_image can read other formats too, so the signature check is what keeps this path to PNG.
  if (bytes.size() < 8 || std::memcmp(bytes.data(), kPngSignature, 8) != 0) {
    base::Log::Error("[Pictures] Picture {0} is not a PNG", name);
    return std::nullopt;
  }
  if (const char* why = ChunkLengthsFit(bytes)) {
    base::Log::Error("[Pictures] Can not decode picture {0}: {1}", name, why);
    return std::nullopt;
  }
  // Fits an int because the size was limited to 16 MiB above.
  const int length = static_cast<int>(bytes.size());
  int w = 0, h = 0, channels = 0;
  // Reads the dimensions without decoding the pixels, so an oversized picture is refused before
  // memory is allocated for it.
  if (!stbi_info_from_memory(bytes.data(), length, &w, &h, &channels) || w <= 0 || h <= 0 ||
      static_cast<std::uint32_t>(w) > kMaxPictureSide || static_cast<std::uint32_t>(h) > kMaxPictureSide ||
      static_cast<std::uint64_t>(w) * static_cast<std::uint64_t>(h) > kMaxPicturePixels) {
    base::Log::Error("[Pictures] Can not decode picture {0}: no readable size within the limits", name);
    return std::nullopt;
  }
  // The final 4 asks for RGBA whatever the file holds; channels receives the file's own count.
  unsigned char* decoded = stbi_load_from_memory(bytes.data(), length, &w, &h, &channels, 4);
  if (!decoded) {
    base::Log::Error("[Pictures] Can not decode picture {0}: {1}", name, std::string(stbi_failure_reason()));
    return std::nullopt;
  }
  std::vector<std::uint8_t> rgba(decoded, decoded + static_cast<std::size_t>(w) * h * 4);
  stbi_image_free(decoded);
  // Gives this branch the same source.width and source.height that the shared code after the
  // #endif reads.
  struct {
    int width, height;
  } source{w, h};
#else
  if (bytes.size() < 8 || png_sig_cmp(bytes.data(), 0, 8) != 0) {
    base::Log::Error("[Pictures] Picture {0} is not a PNG", name);
    return std::nullopt;
  }
  if (const char* why = ChunkLengthsFit(bytes)) {
    base::Log::Error("[Pictures] Can not decode picture {0}: {1}", name, why);
    return std::nullopt;
  }
  png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png ? png_create_info_struct(png) : nullptr;
  // A null info covers both failures, since it is also null when png could not be created.
  if (!info) {
    png_destroy_read_struct(&png, nullptr, nullptr);
    base::Log::Error("[Pictures] Can not decode picture {0}: out of memory", name);
    return std::nullopt;
  }
  PngSource source;
  source.bytes = bytes.data();
  source.size = bytes.size();
  // libpng keeps this pointer, so source has to outlive png_destroy_read_struct below.
  png_set_error_fn(png, &source, OnPngError, OnPngWarning);
  std::vector<std::uint8_t> rgba;
  std::vector<png_bytep> rows;
  bool decoded = false;
  try {
    decoded = ReadPng(png, info, source, rgba, rows);
  } catch (const std::bad_alloc&) {
    std::snprintf(source.error, sizeof source.error, "out of memory");
  }
  // Reached after success, a libpng error and a failed allocation alike, so the structs are
  // released in each case.
  png_destroy_read_struct(&png, &info, nullptr);
  if (!decoded) {
    base::Log::Error("[Pictures] Can not decode picture {0}: {1}", name, std::string(source.error));
    return std::nullopt;
  }
  if (source.width == 0 || source.height == 0) {
    base::Log::Error("[Pictures] Picture has no pixels: {0}", name);
    return std::nullopt;
  }
#endif
  // The float pixels take 16 bytes each, four times the decoded data: the largest area allowed,
  // 2048 * 2048, needs 64 MiB.
  try {
    return FromRgba8(rgba.data(), static_cast<int>(source.width), static_cast<int>(source.height), name);
  } catch (const std::bad_alloc&) {
    base::Log::Error("[Pictures] Can not decode picture {0}: out of memory", name);
    return std::nullopt;
  }
}

std::optional<Picture> LoadPicture(const std::filesystem::path& path) {
  std::error_code ec;
  // The error code overload does not throw. When the size can not be had, the limit is enforced by
  // the reading loop and DecodePicture instead.
  const auto size = std::filesystem::file_size(path, ec);
  if (!ec && size > kMaxPictureFileBytes) {
    base::Log::Error("[Pictures] Picture {0} is {1} bytes, more than a picture may have", path.string(), size);
    return std::nullopt;
  }
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    base::Log::Error("[Pictures] Can not open picture: {0}", path.string());
    return std::nullopt;
  }
  // Read at most one byte past the limit: a device or a growing file has no useful size.
  std::vector<std::uint8_t> bytes;
  char buffer[16384];
  // 1024 full reads of 16384 bytes make exactly 16 MiB, and one more is still allowed; if it
  // brings data, DecodePicture sees a size over the limit and refuses it.
  while (in && bytes.size() <= kMaxPictureFileBytes) {
    in.read(buffer, sizeof buffer);
    // The last read is usually short, so gcount decides how much of the buffer counts.
    bytes.insert(bytes.end(), buffer, buffer + in.gcount());
  }
  auto pic = DecodePicture(bytes, path.string());
  if (!pic) return std::nullopt;
  // The full path served for log lines until here; the picture itself is named by the stem, "cat"
  // for "levels/cat.png".
  pic->name = path.stem().string();
  pic->path = path;
  return pic;
}

std::optional<std::pair<int, int>> ReadPictureSize(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  // Covers the signature (8), the first chunk's length and type (4 + 4), and the width and height
  // (4 + 4). A shorter file gives nothing.
  std::uint8_t head[24] = {};
  if (!in || !in.read(reinterpret_cast<char*>(head), sizeof head)) return std::nullopt;
  static constexpr std::uint8_t kSignatureAndHeader[16] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n',
                                                           0,    0,   0,   13,  'I',  'H',  'D',  'R'};
  if (std::memcmp(head, kSignatureAndHeader, sizeof kSignatureAndHeader) != 0) return std::nullopt;
  auto word = [&](int at) {
    return (std::uint32_t{head[at]} << 24) | (std::uint32_t{head[at + 1]} << 16) | (std::uint32_t{head[at + 2]} << 8) |
           head[at + 3];
  };
  const std::uint32_t w = word(16), h = word(20);
  // The same limits as in DecodePicture, so a size it would refuse is not reported here. The rest
  // of the file is not looked at, and decoding may still fail.
  if (w == 0 || h == 0 || w > kMaxPictureSide || h > kMaxPictureSide ||
      static_cast<std::uint64_t>(w) * h > kMaxPicturePixels)
    return std::nullopt;
  return std::pair<int, int>{static_cast<int>(w), static_cast<int>(h)};
}

bool SavePicture(const Picture& picture, const std::filesystem::path& path) {
  // PixelFromBottom does not check its index, so the pixel count must match the dimensions before
  // the loops run.
  if (picture.width <= 0 || picture.height <= 0 ||
      picture.pixels.size() != static_cast<std::size_t>(picture.width) * picture.height) {
    base::Log::Error("[Pictures] Can not save an empty picture: {0}", path.string());
    return false;
  }
  std::vector<unsigned char> rgba(picture.pixels.size() * 4);
  for (int row = 0; row < picture.height; ++row) {
    for (int x = 0; x < picture.width; ++x) {
      // Output row 0 is the top edge, which is the last stored row: with height 3 it reads row 2.
      const Rgba& p = picture.PixelFromBottom(x, picture.height - 1 - row);
      unsigned char* dst = rgba.data() + (static_cast<std::size_t>(row) * picture.width + x) * 4;
      dst[0] = ToByte(p.r);
      dst[1] = ToByte(p.g);
      dst[2] = ToByte(p.b);
      dst[3] = ToByte(p.a);
    }
  }
  std::vector<unsigned char> encoded;
  // Appends whatever block stb hands over. It captures nothing, as it must convert to a plain
  // function pointer; the vector arrives through ctx.
  auto sink = [](void* ctx, void* data, int size) {
    auto* out = static_cast<std::vector<unsigned char>*>(ctx);
    auto* bytes = static_cast<unsigned char*>(data);
    out->insert(out->end(), bytes, bytes + size);
  };
  if (!stbi_write_png_to_func(sink, &encoded, picture.width, picture.height, 4, rgba.data(), picture.width * 4)) {
    base::Log::Error("[Pictures] Can not encode picture: {0}", path.string());
    return false;
  }
  // Opening truncates an existing file, so this waits until encoding has succeeded.
  std::ofstream out(path, std::ios::binary);
  out.write(reinterpret_cast<const char*>(encoded.data()), static_cast<std::streamsize>(encoded.size()));
  if (!out) {
    base::Log::Error("[Pictures] Can not write picture: {0}", path.string());
    return false;
  }
  return true;
}

}  // namespace platform
