// Character sprites: the colour key, the alpha rule, clipping, and the block paths against a plain loop.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>

#include "display/blendkernels.h"
#include "display/scene.h"
#include "displaytest.h"

namespace {

using Px = std::array<std::uint8_t, 3>;

// The drawing rule one pixel at a time, as the reference for the block paths.
void ReferenceSprite(CDib& dst, const CDib& pic, int centreX) {
  const int bytes = pic.bitsPerPixel() / 8;
  const std::uint8_t* key = pic.pixels() + pic.PixelOffset(0, 0);
  // Needs 64 bits: a centre of INT32_MIN less half the width would overflow an int.
  const std::int64_t left = std::int64_t{centreX} - pic.width() / 2;
  // Negative for a picture taller than the target: 480 - 500 = -20, and the row check below then
  // skips the top 20 rows.
  const int top = dst.height() - pic.height();
  for (int y = 0; y < pic.height(); ++y) {
    for (int x = 0; x < pic.width(); ++x) {
      const std::int64_t dx = left + x;
      const int dy = top + y;
      if (dx < 0 || dy < 0 || dx >= dst.width() || dy >= dst.height()) continue;
      const std::uint8_t* s = pic.pixels() + pic.PixelOffset(x, y);
      // All bytes of the pixel are compared, so in a 32-bit picture a pixel with the key's colour
      // but another alpha is still drawn.
      if (std::memcmp(s, key, static_cast<std::size_t>(bytes)) == 0) continue;
      std::uint8_t* d = dst.pixels() + dst.PixelOffset(static_cast<int>(dx), dy);
      for (int i = 0; i < 3; ++i) {
        // The shift divides by 256, not 255, so even an opaque 255 over anything gives 65025 >> 8
        // = 254. The block paths must show the same rounding.
        d[i] = bytes == 4 ? static_cast<std::uint8_t>((s[i] * s[3] + d[i] * (255 - s[3])) >> 8) : s[i];
      }
    }
  }
}

// A picture of irregular key runs: pixels are the key inside random-length stretches.
CDib Patterned(int width, int height, int bits, std::uint32_t seed) {
  CDib pic;
  pic.Create(width, height, bits);
  const int bytes = bits / 8;
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      seed = seed * 1664525u + 1013904223u;
      std::uint8_t* p = pic.pixels() + pic.PixelOffset(x, y);
      const bool key = (x == 0 && y == 0) || (y % 8 != 1 && (((seed >> 28) < 6) || (x * 7 + y * 3) % 50 < 20));
      for (int i = 0; i < bytes; ++i) p[i] = key ? (i == 1 ? 0xFF : 0x00) : static_cast<std::uint8_t>(seed >> (8 + 3 * i));
      // Now and then a pixel one byte away from the key, which must still be drawn.
      if (!key && (seed >> 4) % 8 == 0) {
        for (int i = 0; i < bytes; ++i) p[i] = i == 1 ? 0xFF : 0x00;
        p[(seed >> 8) % static_cast<std::uint32_t>(bytes)] ^= static_cast<std::uint8_t>(1 + (seed >> 16) % 255);
      }
      // Bands of full alpha, the inside of a figure.
      if (bytes == 4 && !key && (y / 4) % 2 == 0) p[3] = 0xFF;
    }
  }
  return pic;
}

// A picture of runs of one kind each, 1 to 80 pixels long, as inside and around a figure: opaque,
// the key, and (at 32 bits) partly transparent pixels, so that whole blocks and halves of blocks
// of every kind meet at every offset.
CDib Runs(int width, int height, int bits, std::uint32_t seed) {
  CDib pic;
  pic.Create(width, height, bits);
  const int bytes = bits / 8;
  const auto next = [&seed] { return seed = seed * 1664525u + 1013904223u; };
  for (int y = 0; y < height; ++y) {
    int left = 0;
    unsigned kind = 0;
    for (int x = 0; x < width; ++x, --left) {
      if (left <= 0) left = 1 + static_cast<int>(next() >> 8) % 80, kind = (next() >> 12) % (bytes == 4 ? 3u : 2u);
      std::uint8_t* p = pic.pixels() + pic.PixelOffset(x, y);
      const bool key = (x == 0 && y == 0) || kind == 1;
      const std::uint32_t v = next();
      for (int i = 0; i < bytes; ++i) p[i] = key ? (i == 1 ? 0xFF : 0x00) : static_cast<std::uint8_t>(v >> (8 * i));
      if (bytes == 4 && !key) p[3] = kind == 0 ? 0xFF : static_cast<std::uint8_t>(p[3] % 255);
    }
  }
  return pic;
}

}  // namespace

TEST(SpriteTest, ColourKeyIsTheTopLeftPixel) {
  CDib dst = display_test::Solid(64, 48, 9, 9, 9);
  const CDib pic = display_test::MakePicture(8, 8, [](int x, int y) {
    return x < 4 ? Px{0, 255, 0} : Px{static_cast<std::uint8_t>(x), static_cast<std::uint8_t>(y), 7};
  });
  CSprite(pic).Draw(dst, 32);
  // Left at 32 - 4 = 28, standing on the bottom edge: rows 40..47.
  EXPECT_EQ(display_test::PixelAt(dst, 28, 40), (Px{9, 9, 9}));
  EXPECT_EQ(display_test::PixelAt(dst, 32, 40), (Px{4, 0, 7}));
  EXPECT_EQ(display_test::PixelAt(dst, 35, 47), (Px{7, 7, 7}));
  EXPECT_EQ(display_test::PixelAt(dst, 36, 47), (Px{9, 9, 9}));
  EXPECT_EQ(display_test::PixelAt(dst, 32, 39), (Px{9, 9, 9}));
}

TEST(SpriteTest, AlphaBlendsOverTheDestination) {
  CDib dst = display_test::Solid(16, 16, 255, 255, 255);
  CDib pic;
  pic.Create(4, 4, 32);
  for (int y = 0; y < 4; ++y) {
    for (int x = 0; x < 4; ++x) {
      std::uint8_t* p = pic.pixels() + pic.PixelOffset(x, y);
      const std::uint8_t v[4] = {10, 100, 200, 128};
      std::memcpy(p, v, 4);
    }
  }
  // Make the key some other pixel value, used nowhere else.
  const std::uint8_t key[4] = {1, 2, 3, 4};
  std::memcpy(pic.pixels() + pic.PixelOffset(0, 0), key, 4);
  CSprite(pic).Draw(dst, 8);
  auto blend = [](int s) { return static_cast<std::uint8_t>((s * 128 + 255 * 127) >> 8); };
  EXPECT_EQ(display_test::PixelAt(dst, 7, 13), (Px{blend(10), blend(100), blend(200)}));
  EXPECT_EQ(display_test::PixelAt(dst, 6, 12), (Px{255, 255, 255}));  // the key pixel
}

TEST(SpriteTest, WideCharacterAtTheLeftPositionIsClipped) {
  CDib dst = display_test::Solid(640, 480, 0, 0, 0);
  const CDib pic = display_test::MakePicture(400, 10, [](int x, int y) {
    return x == 0 && y == 0 ? Px{0, 255, 0} : Px{static_cast<std::uint8_t>(x & 0xFF), static_cast<std::uint8_t>(x >> 8), 1};
  });
  CSprite(pic).Draw(dst, 160);
  EXPECT_EQ(display_test::PixelAt(dst, 0, 479), (Px{40, 0, 1}));
  EXPECT_EQ(display_test::PixelAt(dst, 359, 479), (Px{399 & 0xFF, 1, 1}));
  EXPECT_EQ(display_test::PixelAt(dst, 360, 479), (Px{0, 0, 0}));
}

TEST(SpriteTest, BlockPathsMatchThePlainRule) {
  struct Case {
    int width;
    int height;
    int bits;
    int centreX;
  };
  // Widths around the block sizes (16, 21, 32 pixels) leave every length of row end.
  const Case cases[] = {{400, 480, 24, 320}, {401, 300, 24, 160}, {37, 500, 24, 630}, {400, 480, 32, 480},
                        {333, 481, 32, 5},   {17, 3, 32, 639},    {640, 480, 24, 320}, {640, 480, 32, 320},
                        {64, 64, 24, INT32_MIN}, {64, 64, 32, INT32_MAX}, {64, 64, 24, -31}, {64, 64, 24, 671},
                        {1, 9, 24, 0},       {1, 9, 32, 639},     {20, 40, 24, 300},  {21, 40, 24, 301},
                        {22, 40, 32, 302},   {42, 40, 24, 303},   {43, 40, 32, 304},  {63, 40, 24, 305},
                        {65, 40, 32, 306},   {15, 40, 32, 7}};
  for (const BlendPath& path : BlendPaths()) {
    std::uint32_t seed = 7;
    for (const Case& c : cases) {
      CDib pic = Patterned(c.width, c.height, c.bits, seed++);
      // A key of full alpha may hide among opaque pixels.
      if (c.bits == 32 && c.width % 2 == 1) {
        for (int y = 0; y < c.height; ++y) {
          for (int x = 0; x < c.width; ++x) {
            std::uint8_t* p = pic.pixels() + pic.PixelOffset(x, y);
            if (p[0] == 0 && p[1] == 0xFF && p[2] == 0 && p[3] == 0) p[3] = 0xFF;
          }
        }
      }
      const CDib pictures[] = {pic, Runs(c.width, c.height, c.bits, seed)};
      for (const CDib& drawn : pictures) {
        CDib expected = display_test::MakePicture(640, 480, [](int x, int y) {
          return Px{static_cast<std::uint8_t>(x), static_cast<std::uint8_t>(y), static_cast<std::uint8_t>(x ^ y)};
        });
        CDib actual = expected;
        ReferenceSprite(expected, drawn, c.centreX);
        CSprite(drawn).Draw(actual, c.centreX, *path.kernels);
        EXPECT_EQ(std::memcmp(expected.pixels(), actual.pixels(), expected.pixelSize()), 0)
            << c.width << "x" << c.height << "x" << c.bits << " at " << c.centreX << " on path " << path.name
            << (&drawn == pictures ? "" : " (runs)");
      }
    }
  }
}

TEST(SpriteTest, PalettePicturesAreDrawnThroughTheirColours) {
  CDib pic;
  ASSERT_EQ(pic.Create(4, 2, 8), 0);
  pic.colorTable()[0] = {0, 255, 0, 0};
  pic.colorTable()[1] = {50, 60, 70, 0};
  for (int x = 0; x < 4; ++x) pic.pixels()[pic.PixelOffset(x, 0)] = x < 2 ? 0 : 1;
  CDib dst = display_test::Solid(8, 8, 1, 1, 1);
  CSprite(pic).Draw(dst, 4);
  EXPECT_EQ(display_test::PixelAt(dst, 2, 6), (Px{1, 1, 1}));
  EXPECT_EQ(display_test::PixelAt(dst, 4, 6), (Px{50, 60, 70}));
}

TEST(SpriteTest, EveryPathBlendsEveryAlphaExactly) {
  // Column x has alpha x; rows run the picture's colours through 0..255 over varied backgrounds.
  CDib pic;
  ASSERT_EQ(pic.Create(256, 256, 32), 0);
  for (int y = 0; y < 256; ++y) {
    for (int x = 0; x < 256; ++x) {
      const std::uint8_t v[4] = {static_cast<std::uint8_t>(y), static_cast<std::uint8_t>(255 - y), static_cast<std::uint8_t>(x * 7 + y),
                                 static_cast<std::uint8_t>(x)};
      std::memcpy(pic.pixels() + pic.PixelOffset(x, y), v, 4);
    }
  }
  CDib background = display_test::MakePicture(640, 480, [](int x, int y) {
    return Px{static_cast<std::uint8_t>(x * 3 + y), static_cast<std::uint8_t>(y * 5 + x), static_cast<std::uint8_t>(x ^ (y * 11))};
  });
  CDib expected = background;
  ReferenceSprite(expected, pic, 300);
  for (const BlendPath& path : BlendPaths()) {
    CDib actual = background;
    CSprite(pic).Draw(actual, 300, *path.kernels);
    EXPECT_EQ(std::memcmp(expected.pixels(), actual.pixels(), expected.pixelSize()), 0) << "path " << path.name;
  }
}
