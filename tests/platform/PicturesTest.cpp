#include "platform/Pictures.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <unistd.h>
#include <fstream>
#include <iterator>
#include <string>

#include "base/Log.h"

namespace platform {
namespace {

namespace fs = std::filesystem;

// Works in a folder named after the process id and keeps the expected errors off stderr; TearDown
// turns stderr output back on for later tests.
class PicturesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    base::Log::SetStderr(false);
    dir = fs::temp_directory_path() / ("tessel-pictures-" + std::to_string(::getpid()));
    fs::create_directories(dir);
  }
  void TearDown() override {
    fs::remove_all(dir);
    base::Log::SetStderr(true);
  }
  fs::path dir;
};

TEST_F(PicturesTest, PngRoundTripKeepsBottomRowFirstAndEightBitAlpha) {
  Picture pic;
  pic.width = 3;
  pic.height = 2;
  // Bottom row: red, alpha 25/255, alpha 26/255; top row: green, blue, transparent.
  pic.pixels = {{1, 0, 0, 1}, {0, 0, 0, 25 / 255.f}, {0, 0, 0, 26 / 255.f}, {0, 1, 0, 1}, {0, 0, 1, 1}, {0, 0, 0, 0}};
  ASSERT_TRUE(SavePicture(pic, dir / "tiny.png"));
  const auto loaded = LoadPicture(dir / "tiny.png");
  ASSERT_TRUE(loaded);
  EXPECT_EQ(loaded->name, "tiny");
  EXPECT_EQ(loaded->path, dir / "tiny.png");
  EXPECT_EQ(loaded->width, 3);
  EXPECT_EQ(loaded->height, 2);
  // Each channel used is a whole number of 255ths, so eight bits lose nothing and the pixels must
  // match.
  EXPECT_EQ(loaded->pixels, pic.pixels);
  // The arguments are column, then row from the bottom. Column 0 of row 1 is pixel 1 * 3 + 0 = 3,
  // the green one.
  EXPECT_EQ(loaded->PixelFromBottom(0, 1), (Rgba{0, 1, 0, 1}));  // top left
}

// The size probe reads the header alone: a real PNG's size, nothing for what the decoder would refuse
// by its header.
TEST_F(PicturesTest, SizeProbeReadsTheHeaderAndRefusesWhatIsNoPicture) {
  Picture pic;
  pic.width = 3;
  pic.height = 2;
  pic.pixels.assign(6, Rgba{1, 0, 0, 1});
  ASSERT_TRUE(SavePicture(pic, dir / "good.png"));
  EXPECT_EQ(ReadPictureSize(dir / "good.png"), (std::pair<int, int>{3, 2}));

  std::ifstream in(dir / "good.png", std::ios::binary);
  const std::string good((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  auto write = [&](const char* name, std::string bytes) {
    std::ofstream(dir / name, std::ios::binary) << bytes;
    return dir / name;
  };
  auto withSides = [&](unsigned width, unsigned height) {
    std::string bytes = good;
    for (int i = 0; i < 4; ++i) {
      bytes[16 + i] = static_cast<char>((width >> (24 - 8 * i)) & 0xFF);
      bytes[20 + i] = static_cast<char>((height >> (24 - 8 * i)) & 0xFF);
    }
    return bytes;
  };
  EXPECT_EQ(ReadPictureSize(write("tall.png", withSides(3, 4000))), (std::pair<int, int>{3, 4000}));
  const struct {
    const char* name;
    std::string bytes;
  } refused[] = {
      {"short.png", good.substr(0, 20)},   {"text.png", "not a picture at all, only words"},
      {"zero.png", withSides(0, 2)},       {"wide.png", withSides(kMaxPictureSide + 1, 2)},
      {"many.png", withSides(2048, 4000)},  // each side fits, the pixel count does not
  };
  for (const auto& c : refused) EXPECT_FALSE(ReadPictureSize(write(c.name, c.bytes))) << c.name;
  EXPECT_FALSE(ReadPictureSize(dir / "missing.png"));
}

TEST_F(PicturesTest, FixturePngIsReadWithItsTopRowLast) {
  // heart.png of the test catalogue: top row ".r.r.", bottom row "..r..".
  const auto heart = LoadPicture(fs::path(TESSEL_SOURCE_DIR) / "tests/puzzle/fixtures/good/pictures/heart.png");
  ASSERT_TRUE(heart);
  // Row 0 is the bottom row "..r..", set in column 2 alone; row 4 is the top row ".r.r.".
  EXPECT_EQ(heart->PixelFromBottom(2, 0).a, 1.f);
  EXPECT_EQ(heart->PixelFromBottom(0, 0).a, 0.f);
  EXPECT_EQ(heart->PixelFromBottom(1, 4).a, 1.f);
  EXPECT_EQ(heart->PixelFromBottom(2, 4).a, 0.f);
  // Row 1 from the top of a picture five rows high is row 3 from the bottom.
  EXPECT_FLOAT_EQ(heart->PixelFromBottom(2, 3).b, 220 / 255.f);  // the blue pixel of row 1
}

TEST_F(PicturesTest, UnreadableFilesAreLoggedAndGiveNothing) {
  base::LogCapture log;
  EXPECT_FALSE(LoadPicture(dir / "missing.png"));
  // The temporary stream closes at the end of the statement, so the text is on disk before the
  // load.
  std::ofstream(dir / "junk.png") << "not a picture";
  EXPECT_FALSE(LoadPicture(dir / "junk.png"));
  EXPECT_FALSE(DecodePicture({}, "empty"));
  // One error for each of the three failures above; the save below comes after the count.
  EXPECT_EQ(log.Count("[Pictures]", base::LogLevel::Error), 3);
  EXPECT_FALSE(SavePicture(Picture{}, dir / "nothing.png"));
}

const fs::path kFixtures = fs::path(TESSEL_SOURCE_DIR) / "tests/platform/fixtures/pictures";

TEST_F(PicturesTest, PaletteTransparencyAndSixteenBitsBecomeEightBitRgba) {
  const auto palette = LoadPicture(kFixtures / "palette_trns.png");
  ASSERT_TRUE(palette);
  // The second palette colour is fully transparent but keeps its blue.
  EXPECT_EQ(palette->pixels, (std::vector<Rgba>{{1, 0, 0, 1}, {0, 0, 1, 0}}));
  const auto grey = LoadPicture(kFixtures / "grey16.png");
  ASSERT_TRUE(grey);
  // A grey sample is reduced to eight bits and copied into red, green and blue, with full alpha.
  EXPECT_EQ(grey->pixels, (std::vector<Rgba>{{128 / 255.f, 128 / 255.f, 128 / 255.f, 1}}));
}

TEST_F(PicturesTest, OtherFormatsOversizedAndBrokenPngsFailAloneWithOneLine) {
  struct Case {
    const char* file;
    const char* message;
  };
  // Each of the first three made the old reader allocate gigabytes or write out of bounds.
  const Case cases[] = {
      {"tiny.jpg", "is not a PNG"},
      {"huge.pgm", "is not a PNG"},
      {"huge.gif", "is not a PNG"},
      {"wide.png", "Can not decode picture"},
      {"many_pixels.png", "4000x4000 pixels is more than a picture may have"},
      {"short.png", "the file ends early"},
      {"short_idat.png", "the file ends early"},
      {"bad_crc.png", "Can not decode picture"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    base::LogCapture log;
    EXPECT_FALSE(LoadPicture(kFixtures / c.file));
    EXPECT_EQ(log.Count("[Pictures]", base::LogLevel::Error), 1);
    EXPECT_EQ(log.Count(c.message, base::LogLevel::Error), 1);
  }
  // A file larger than any picture is refused before it is read.
  {
    std::ofstream big(dir / "big.png", std::ios::binary);
    big.seekp(static_cast<std::streamoff>(kMaxPictureFileBytes));
    big.put('\0');
  }
  base::LogCapture log;
  EXPECT_FALSE(LoadPicture(dir / "big.png"));
  EXPECT_EQ(log.Count("more than a picture may have", base::LogLevel::Error), 1);
  // A text chunk declaring 1.2 GB in a 51-byte file (a fuzzer's find: libpng allocated the declared
  // length) is refused before decoding.
  const std::uint8_t forged[] = {0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a, 0x00, 0x00, 0x00,
                                 0x0d, 0x49, 0x48, 0x44, 0x52, 0x00, 0x00, 0x00, 0x01, 0x00, 0x00,
                                 0x00, 0x01, 0x08, 0x06, 0x00, 0x00, 0x00, 0x1f, 0x15, 0xc4, 0x89,
                                 0x48, 0x2d, 0x1f, 0xe9, 0x7a, 0x54, 0x58, 0x74, 0x00, 0x00};
  {
    base::LogCapture forgedLog;
    EXPECT_FALSE(DecodePicture(forged, "forged"));
    EXPECT_EQ(forgedLog.Count("a chunk declares more data than a picture may have", base::LogLevel::Error), 1);
  }
  // A text chunk that inflates to megabytes is dropped (libpng's chunk limit); the pixels still read.
  const auto text = LoadPicture(kFixtures / "huge_text.png");
  ASSERT_TRUE(text);
  EXPECT_EQ(text->pixels, (std::vector<Rgba>{{0, 0, 0, 1}}));
}

}  // namespace
}  // namespace platform
