#include "engine/PictureSprite.h"

#include <gtest/gtest.h>

namespace engine {
namespace {

std::shared_ptr<platform::Picture> TwoRows() {
  auto pic = std::make_shared<platform::Picture>();
  pic->name = "two";
  pic->width = 2;
  pic->height = 2;
  // Bottom row red, top row blue with a transparent right pixel.
  pic->pixels = {{1, 0, 0, 1}, {1, 0, 0, 1}, {0, 0, 1, 1}, {0, 0, 1, 0}};
  return pic;
}

TEST(PictureSprite, KeepsPixelsRightSideUpSharpAndShared) {
  auto pic = TwoRows();
  auto sprite = SpriteFromPicture(pic);
  ASSERT_NE(sprite, nullptr);
  const Texture& tex = *sprite->GetTexture();
  EXPECT_EQ(tex.Filter(), FilterMode::Point);
  // Texture pixel access counts from the bottom like the picture does.
  EXPECT_FLOAT_EQ(tex.GetPixel(0, 0).r, 1);
  EXPECT_FLOAT_EQ(tex.GetPixel(0, 1).b, 1);
  EXPECT_FLOAT_EQ(tex.GetPixel(1, 1).a, 0);
  EXPECT_EQ(SpriteFromPicture(pic), sprite);
  // Another picture never gets the first one's sprite, even at a reused address.
  std::weak_ptr<Sprite> old = sprite;
  sprite.reset();
  pic.reset();
  auto other = TwoRows();
  other->pixels[0] = {0, 1, 0, 1};
  EXPECT_FLOAT_EQ(SpriteFromPicture(other)->GetTexture()->GetPixel(0, 0).g, 1);
}

TEST(PictureSprite, NothingForMissingOrShortPictures) {
  EXPECT_EQ(SpriteFromPicture(nullptr), nullptr);
  auto pic = TwoRows();
  pic->pixels.pop_back();
  EXPECT_EQ(SpriteFromPicture(pic), nullptr);
}

}  // namespace
}  // namespace engine
