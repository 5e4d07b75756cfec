#include "platform/Pictures.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <unistd.h>
#include <fstream>

#include "base/Log.h"

namespace platform {
namespace {

namespace fs = std::filesystem;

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
  EXPECT_EQ(loaded->pixels, pic.pixels);
  EXPECT_EQ(loaded->PixelFromBottom(0, 1), (Rgba{0, 1, 0, 1}));  // top left
}

TEST_F(PicturesTest, FixturePngIsReadWithItsTopRowLast) {
  // heart.png of the test catalogue: top row ".r.r.", bottom row "..r..".
  const auto heart = LoadPicture(fs::path(TESSEL_SOURCE_DIR) / "tests/puzzle/fixtures/good/pictures/heart.png");
  ASSERT_TRUE(heart);
  EXPECT_EQ(heart->PixelFromBottom(2, 0).a, 1.f);
  EXPECT_EQ(heart->PixelFromBottom(0, 0).a, 0.f);
  EXPECT_EQ(heart->PixelFromBottom(1, 4).a, 1.f);
  EXPECT_EQ(heart->PixelFromBottom(2, 4).a, 0.f);
  EXPECT_FLOAT_EQ(heart->PixelFromBottom(2, 3).b, 220 / 255.f);  // the blue pixel of row 1
}

TEST_F(PicturesTest, UnreadableFilesAreLoggedAndGiveNothing) {
  base::LogCapture log;
  EXPECT_FALSE(LoadPicture(dir / "missing.png"));
  std::ofstream(dir / "junk.png") << "not a picture";
  EXPECT_FALSE(LoadPicture(dir / "junk.png"));
  EXPECT_FALSE(DecodePicture({}, "empty"));
  EXPECT_EQ(log.Count("[Pictures]", base::LogLevel::Error), 3);
  EXPECT_FALSE(SavePicture(Picture{}, dir / "nothing.png"));
}

}  // namespace
}  // namespace platform
