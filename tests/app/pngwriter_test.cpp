// PNG and OGF writing: read back by libpng, the OGF signature and the POSn chunk in place.
#include <gtest/gtest.h>
#include <png.h>

#include "app/pngwriter.h"

namespace {

// Decodes PNG bytes with libpng's own simplified reader into RGBA.
std::vector<std::uint8_t> DecodeRgba(const std::string& bytes, int* w, int* h) {
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_memory(&image, bytes.data(), bytes.size())) return {};
  image.format = PNG_FORMAT_RGBA;
  std::vector<std::uint8_t> out(PNG_IMAGE_SIZE(image));
  if (!png_image_finish_read(&image, nullptr, out.data(), 0, nullptr)) return {};
  *w = static_cast<int>(image.width);
  *h = static_cast<int>(image.height);
  return out;
}

TEST(PngWriter, RgbAndRgbaPicturesReadBackExactly) {
  for (int channels : {3, 4}) {
    PngPicture p{5, 3, channels, {}};
    for (int i = 0; i < 5 * 3 * channels; ++i) p.pixels.push_back(static_cast<std::uint8_t>(i * 17));
    const std::string png = EncodePng(p);
    ASSERT_FALSE(png.empty());
    EXPECT_EQ(png.substr(0, 8), "\x89PNG\r\n\x1a\n");
    int w = 0, h = 0;
    const std::vector<std::uint8_t> rgba = DecodeRgba(png, &w, &h);
    ASSERT_EQ(w, 5);
    ASSERT_EQ(h, 3);
    for (int i = 0; i < 15; ++i) {
      for (int c = 0; c < channels; ++c) EXPECT_EQ(rgba[i * 4 + c], p.pixels[i * channels + c]) << i << " " << c;
      if (channels == 3) EXPECT_EQ(rgba[i * 4 + 3], 255);
    }
  }
}

TEST(PngWriter, OgfHasItsSignatureAndThePositionBeforeThePixels) {
  const PngPicture p{2, 2, 3, std::vector<std::uint8_t>(12, 9)};
  const std::string ogf = EncodePng(p, true, std::make_pair(0x01020304u, 480u));
  ASSERT_GT(ogf.size(), 60u);
  EXPECT_EQ(ogf.substr(0, 8), std::string("OrvexGF\x01", 8));
  // IHDR takes bytes 8..32; POSn follows at once with its 8 bytes of x and y.
  EXPECT_EQ(ogf.substr(33, 8), std::string("\0\0\0\x08POSn", 8));
  EXPECT_EQ(ogf.substr(41, 8), std::string("\x01\x02\x03\x04\0\0\x01\xE0", 8));
  EXPECT_LT(ogf.find("POSn"), ogf.find("IDAT"));
  // With PNG's signature put back, a standard reader still refuses the unknown critical chunk.
  std::string png = ogf;
  png.replace(0, 8, "\x89PNG\r\n\x1a\n");
  int w = 0, h = 0;
  EXPECT_TRUE(DecodeRgba(png, &w, &h).empty());
}

TEST(PngWriter, RefusesPicturesOfTheWrongShape) {
  EXPECT_EQ(EncodePng({0, 1, 3, {}}), "");
  EXPECT_EQ(EncodePng({1, 1, 2, {1, 2}}), "");
  EXPECT_EQ(EncodePng({2, 2, 3, std::vector<std::uint8_t>(11)}), "");
}

TEST(PngWriter, WindowPixelsBecomeTopDownRgb) {
  // Two rows of 2 pixels, stride 8: bottom row first, blue-green-red.
  const std::uint8_t bits[16] = {1, 2, 3, 4, 5, 6, 0, 0, 7, 8, 9, 10, 11, 12, 0, 0};
  const PngPicture p = PictureFromPixels({bits, 2, 2, 8});
  EXPECT_EQ(p.pixels, (std::vector<std::uint8_t>{9, 8, 7, 12, 11, 10, 3, 2, 1, 6, 5, 4}));
}

}  // namespace
