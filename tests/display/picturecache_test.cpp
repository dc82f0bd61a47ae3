// The decoded-picture cache: the same pictures and results as loading, never a stale picture.
#include "display/picturecache.h"

#include <gtest/gtest.h>

#include <cstring>

#include "display/imagefiles.h"
#include "displaytest.h"
#include "support/testgame.h"

using display_test::PixelAt;
using testing_support::TempFolder;

namespace {

class PictureCacheTest : public ::testing::Test {
 protected:
  // A 64x48 PNG of one colour as `name` in the folder; its engine path.
  std::string Write(const std::string& name, std::uint8_t blue, int width = 64) {
    const std::string path = folder.engine() + name;
    EXPECT_EQ(WritePictureFile(display_test::Solid(width, 48, blue, 2, 3), path, PictureFileFormat::Png), 0);
    return path;
  }
  static bool SamePixels(const CDib& a, const CDib& b) {
    return a.pixelSize() == b.pixelSize() && a.headerSize() == b.headerSize() &&
           std::memcmp(a.pixels(), b.pixels(), a.pixelSize()) == 0 && std::memcmp(a.header(), b.header(), a.headerSize()) == 0;
  }
  TempFolder folder;
};

TEST_F(PictureCacheTest, ASecondLoadIsACopyOfTheFirst) {
  const std::string path = Write("bg01.png", 10);
  CPictureCache cache;
  CDib first, second, direct;
  ASSERT_EQ(cache.Load(first, path), 0);
  ASSERT_EQ(cache.size(), 1u);
  // Found through another spelling of the same file.
  ASSERT_EQ(cache.Load(second, folder.engine() + "BG01.PNG"), 0);
  EXPECT_EQ(cache.size(), 1u);
  ASSERT_EQ(direct.Load(path), 0);
  EXPECT_TRUE(SamePixels(second, direct));
  EXPECT_EQ(second.GetFileName(), folder.engine() + "BG01.PNG");
  // A back buffer converts the picture to its own geometry, from the cache as from the file.
  CDibSection cached, loaded;
  ASSERT_EQ(cached.CreateSection({0, 0, 640, 480}, 24, 0), 1);
  ASSERT_EQ(loaded.CreateSection({0, 0, 640, 480}, 24, 0), 1);
  ASSERT_EQ(cache.Load(cached, path), 0);
  ASSERT_EQ(loaded.Load(path), 0);
  EXPECT_TRUE(SamePixels(cached, loaded));
}

TEST_F(PictureCacheTest, AFileReplacedOnDiskIsLoadedAgain) {
  CPictureCache cache;
  CDib picture;
  const std::string path = Write("ch.png", 10);
  ASSERT_EQ(cache.Load(picture, path), 0);
  // The same size and geometry in a new file, then a wider picture written over it.
  Write("ch.png", 200);
  ASSERT_EQ(cache.Load(picture, path), 0);
  EXPECT_EQ(PixelAt(picture, 0, 0)[0], 200);
  Write("ch.png", 77, 96);
  ASSERT_EQ(cache.Load(picture, path), 0);
  EXPECT_EQ(picture.width(), 96);
  EXPECT_EQ(PixelAt(picture, 0, 0)[0], 77);
  // The older states are gone from the cache.
  EXPECT_EQ(cache.size(), 1u);
}

TEST_F(PictureCacheTest, ResultsAndTheBoundAreKept) {
  const std::string a = Write("a.png", 1), b = Write("b.png", 2);
  folder.Write("bad.png", "\x89PNG\r\n\x1a\n damaged");
  // Missing, damaged and unknown files give what CDib::Load gives, and nothing is kept.
  for (const std::string& path : {folder.engine() + "none.png", folder.engine() + "bad.png", folder.engine() + "a.jpg"}) {
    CPictureCache cache;
    CDib viaCache, direct;
    EXPECT_EQ(cache.Load(viaCache, path), direct.Load(path)) << path;
    EXPECT_EQ(cache.size(), 0u) << path;
  }
  CDib one;
  ASSERT_EQ(one.Load(a), 0);
  const std::size_t bytes = one.headerSize() + one.pixelSize();
  CPictureCache cache(bytes + bytes / 2);
  CDib picture;
  ASSERT_EQ(cache.Load(picture, a), 0);
  ASSERT_EQ(cache.Load(picture, b), 0);
  EXPECT_EQ(cache.size(), 1u);
  EXPECT_LE(cache.bytes(), bytes + bytes / 2);
  ASSERT_EQ(cache.Load(picture, a), 0);
  EXPECT_EQ(PixelAt(picture, 0, 0)[0], 1);
  cache.SetLimit(0);
  EXPECT_EQ(cache.size(), 0u);
  ASSERT_EQ(cache.Load(picture, b), 0);
  EXPECT_EQ(PixelAt(picture, 0, 0)[0], 2);
  EXPECT_EQ(cache.size(), 0u);
}

}  // namespace
