// CDib and CDibSection: layout, clamped addressing, copies, conversions and drawing.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "display/dib.h"
#include "displaytest.h"
#include "platform/null/nullwindowsurface.h"

using display_test::MakePicture;
using display_test::PixelAt;
using display_test::Solid;
using Bgr = std::array<std::uint8_t, 3>;

namespace {

// Every pixel names its own position, so a copy shows where each byte came from.
Bgr Coordinates(int x, int y) { return {static_cast<std::uint8_t>(x), static_cast<std::uint8_t>(y), static_cast<std::uint8_t>(x ^ y)}; }

}  // namespace

TEST(Dib, CreateFillsTheHeaderAndStride) {
  struct Case {
    int width, height, bpp;
    std::uint32_t stride, headerSize, pixelSize, colorsUsed;
  };
  // Rows are padded to a multiple of 4 bytes: one 24-bit pixel takes 3 bytes and is stored in 4,
  // and 640 of them need exactly 1920. The header size is 40 plus 4 bytes per colour, so 8 bits
  // give 40 + 256 * 4 = 1064 and 1 bit gives 48.
  for (const Case& c : {Case{640, 480, 24, 1920, 40, 921600, 0}, Case{1, 1, 24, 4, 40, 4, 0}, Case{3, 2, 8, 4, 1064, 8, 256},
                        Case{5, 1, 1, 4, 48, 4, 2}, Case{2, 2, 32, 8, 40, 16, 0}}) {
    CDib dib;
    ASSERT_EQ(dib.Create(c.width, c.height, c.bpp), 0);
    const BITMAPINFOHEADER& h = *dib.header();
    EXPECT_EQ(dib.stride(), c.stride) << c.width << "x" << c.bpp;
    EXPECT_EQ(dib.headerSize(), c.headerSize);
    EXPECT_EQ(dib.pixelSize(), c.pixelSize);
    EXPECT_EQ(h.biSize, 40u);
    EXPECT_EQ(h.biPlanes, 1);
    EXPECT_EQ(h.biCompression, BI_RGB);
    EXPECT_EQ(h.biSizeImage, c.pixelSize);
    EXPECT_EQ(h.biClrUsed, c.colorsUsed);
    EXPECT_EQ(h.biXPelsPerMeter, 0);
    // New pixels must be zero; later tests rely on untouched areas being black.
    for (std::uint32_t i = 0; i < dib.pixelSize(); ++i) ASSERT_EQ(dib.pixels()[i], 0);
  }
}

TEST(Dib, CreateRefusesSizesBeyondTheBounds) {
  CDib dib;
  // A zero width is not an error: the call succeeds but leaves no pixels, so callers cannot take a
  // result of 0 as proof that pixels() is usable.
  EXPECT_EQ(dib.Create(0, 10, 24), 0);
  EXPECT_EQ(dib.pixels(), nullptr);
  EXPECT_EQ(dib.Create(CDib::kMaxDimension + 1, 1, 24), -2);
  // Would need 16000 * 16000 * 4 = 1,024,000,000 bytes of pixels.
  EXPECT_EQ(dib.Create(16000, 16000, 32), -2);
  EXPECT_EQ(dib.Create(-1, 4, 24), -2);
  EXPECT_TRUE(dib.IsEmpty());
}

TEST(Dib, PixelOffsetAddressesBottomUpAndClamps) {
  CDib dib;
  dib.Create(640, 480, 24);
  // The bottom row is stored first, so row 479 starts at offset 0 and row 0 comes last, at 479 *
  // 1920.
  EXPECT_EQ(dib.PixelOffset(0, 479), 0u);
  EXPECT_EQ(dib.PixelOffset(1, 478), 3u + 1920u);
  EXPECT_EQ(dib.PixelOffset(0, 0), 1920u * 479);
  // Columns outside read the last column, rows above or below read the top row.
  EXPECT_EQ(dib.PixelOffset(640, 0), dib.PixelOffset(639, 0));
  EXPECT_EQ(dib.PixelOffset(-1, 5), dib.PixelOffset(639, 5));
  EXPECT_EQ(dib.PixelOffset(3, 480), dib.PixelOffset(3, 0));
  EXPECT_EQ(dib.PixelOffset(3, -7), dib.PixelOffset(3, 0));
}

TEST(Dib, CopyRectToRepeatsTheEdgesBeyondTheSource) {
  const CDib source = MakePicture(8, 6, Coordinates);
  CDib destination;
  destination.Create(4, 4, 24);
  // Only 2 x 2 pixels of this 4 x 4 rectangle lie inside the 8 x 6 source. The rest follow the
  // clamping of PixelOffset: destination (3, 0) asks for column 9 and gets 7, and (0, 2) asks for
  // row 6 and gets row 0.
  ASSERT_EQ(source.CopyRectTo(destination, {6, 4, 10, 8}), 0);
  EXPECT_EQ(PixelAt(destination, 0, 0), Coordinates(6, 4));
  EXPECT_EQ(PixelAt(destination, 1, 1), Coordinates(7, 5));
  EXPECT_EQ(PixelAt(destination, 3, 0), Coordinates(7, 4));  // right of the source: last column
  EXPECT_EQ(PixelAt(destination, 0, 2), Coordinates(6, 0));  // below the source: top row
  // An empty rectangle counts as success.
  EXPECT_EQ(source.CopyRectTo(destination, {2, 2, 2, 5}), 0);
  CDib eight;
  eight.Create(4, 4, 8);
  // The copy does not convert, so a destination of another depth is refused.
  EXPECT_EQ(source.CopyRectTo(eight, {0, 0, 4, 4}), -1);
}

TEST(Dib, CreateScaledTakesTruncatedSourcePositions) {
  // Coordinates keeps the low 8 bits, so positions beyond 255 are compared modulo 256 on both
  // sides.
  const CDib source = MakePicture(640, 480, Coordinates);
  CDib thumb;
  ASSERT_EQ(thumb.CreateScaled(source, 80, 60), 0);
  // The step is 640 / 80 = 8 and 480 / 60 = 8, so (3, 2) reads (24, 16).
  EXPECT_EQ(PixelAt(thumb, 3, 2), Coordinates(24, 16));
  EXPECT_EQ(PixelAt(thumb, 79, 59), Coordinates(632, 472));
  ASSERT_EQ(thumb.CreateScaled(source, 133, 100), 0);
  // The steps are now fractional, 640 / 133 = 4.81 and 480 / 100 = 4.8. Both truncate to 4 here,
  // where rounding would give 5; row 99 reads 475.2, hence 475.
  EXPECT_EQ(PixelAt(thumb, 1, 1), Coordinates(4, 4));
  EXPECT_EQ(PixelAt(thumb, 132, 99), Coordinates(static_cast<int>(132 * (640.0 / 133)), 475));
}

TEST(Dib, CreateConvertedKeepsTheCommonAreaOrStaysBlack) {
  CDib deep;
  deep.Create(4, 4, 32);
  // A visible fill, so that the black result shows that no 32-bit pixels were copied. The call
  // still succeeds, with the new size and the old file name.
  std::memset(deep.pixels(), 0x77, deep.pixelSize());
  deep.SetFileName("ev\\EV01.OGF");
  CDib out;
  ASSERT_EQ(out.CreateConverted(deep, 640, 480, 24), 0);
  EXPECT_EQ(out.GetFileName(), "ev\\EV01.OGF");
  EXPECT_EQ(out.width(), 640);
  EXPECT_EQ(PixelAt(out, 0, 0), (Bgr{0, 0, 0}));

  CDib indexed;
  indexed.Create(3, 2, 8);
  indexed.colorTable()[1] = {10, 20, 30, 0};
  indexed.pixels()[indexed.PixelOffset(2, 0)] = 1;
  ASSERT_EQ(out.CreateConverted(indexed, 4, 4, 24), 0);
  // Index 1 is replaced by its table colour. Pixel (3, 3) lies outside the 3 x 2 source and stays
  // black.
  EXPECT_EQ(PixelAt(out, 2, 0), (Bgr{10, 20, 30}));
  EXPECT_EQ(PixelAt(out, 3, 3), (Bgr{0, 0, 0}));

  const CDib small = MakePicture(3, 3, Coordinates);
  // The target is wider but lower than the 3 x 3 source. Both share the top left corner, so 3 x 2
  // pixels are kept and columns 3 and 4 stay black.
  ASSERT_EQ(out.CreateConverted(small, 5, 2, 24), 0);
  EXPECT_EQ(PixelAt(out, 2, 1), Coordinates(2, 1));
  EXPECT_EQ(PixelAt(out, 4, 1), (Bgr{0, 0, 0}));
}

namespace {

// A 2x1 picture of `bpp` bits whose right pixel holds `bytes` (an index or the pixel's own bytes),
// with colour table entry i = {10 * i, 20, 30}.
CDib RightPixel(int bpp, std::vector<std::uint8_t> bytes, bool greyAlpha = false) {
  CDib dib;
  EXPECT_EQ(dib.Create(2, 1, bpp), 0);
  // The blue value wraps past 255 from entry 26 on; the tests use entries 1, 3, 5 and 7, which
  // stay distinct at 10, 30, 50 and 70.
  for (std::uint32_t i = 0; i < dib.colorTableEntries(); ++i) dib.colorTable()[i] = {static_cast<std::uint8_t>(10 * i), 20, 30, 0};
  // Has to follow Create, which sets BI_RGB. The mark makes 16-bit pixels read as a grey byte and
  // an alpha byte instead of 5-5-5 colour.
  if (greyAlpha) dib.header()->biCompression = kGreyAlphaPixels;
  std::memcpy(dib.pixels(), bytes.data(), bytes.size());
  // The horizontal offset travels in this header field, which offsetX() reads back after a
  // conversion.
  dib.header()->biXPelsPerMeter = 7;
  dib.SetFileName("chr\\A.png");
  return dib;
}

}  // namespace

TEST(Dib, EveryDepthConvertsTo24And32Bits) {
  // Packed pixels start at the high bits, so the right one is bit 6 of 0x40 (index 1), the second
  // pair of 0x30 (index 3) and the low half of 0x05 (index 5). The 16-bit value is little-endian:
  // 0x7C00 has all five red bits set, which must widen to 255. Only grey with alpha keeps its own
  // alpha; the fourth byte of a 32-bit pixel, here 99, is replaced by 255.
  const struct {
    const char* what;
    CDib picture;
    Bgr colour;
    std::uint8_t alpha;
  } cases[] = {
      {"1-bit", RightPixel(1, {0x40}), {10, 20, 30}, 255},
      {"2-bit", RightPixel(2, {0x30}), {30, 20, 30}, 255},
      {"4-bit", RightPixel(4, {0x05}), {50, 20, 30}, 255},
      {"8-bit", RightPixel(8, {0, 7}), {70, 20, 30}, 255},
      {"16-bit 5-5-5", RightPixel(16, {0, 0, 0x00, 0x7C}), {0, 0, 255}, 255},
      {"grey with alpha", RightPixel(16, {0, 0, 0x80, 0x40}, true), {128, 128, 128}, 0x40},
      {"32-bit", RightPixel(32, {0, 0, 0, 0, 10, 20, 30, 99}), {10, 20, 30}, 255},
  };
  for (const auto& c : cases) {
    CDib at24, at32;
    ASSERT_EQ(at24.CreateAt24Bits(c.picture), 0) << c.what;
    EXPECT_EQ(at24.bitsPerPixel(), 24) << c.what;
    EXPECT_EQ(PixelAt(at24, 1, 0), c.colour) << c.what;
    EXPECT_EQ(at24.GetFileName(), "chr\\A.png");
    EXPECT_EQ(at24.offsetX(), 7);
    ASSERT_EQ(at32.CreateAt32Bits(c.picture), 0) << c.what;
    ASSERT_EQ(at32.bitsPerPixel(), 32) << c.what;
    const std::uint8_t* p = at32.pixels() + at32.PixelOffset(1, 0);
    EXPECT_EQ((Bgr{p[0], p[1], p[2]}), c.colour) << c.what;
    EXPECT_EQ(p[3], c.alpha) << c.what;
  }
  // In place, and a picture without its rows is refused.
  CDib same = RightPixel(4, {0x05});
  // Source and target are one object, so the old rows and colour table must stay readable until
  // the new pixels are made.
  ASSERT_EQ(same.CreateAt24Bits(same), 0);
  EXPECT_EQ(PixelAt(same, 1, 0), (Bgr{50, 20, 30}));
  CDib empty, out;
  EXPECT_EQ(out.CreateAt24Bits(empty), -1);
  EXPECT_EQ(out.CreateAt32Bits(empty), -1);
}

TEST(Dib, CopiesAreDeepAndCarryTheName) {
  CDib a = MakePicture(5, 3, Coordinates);
  a.SetFileName("x.bmp");
  CDib b(a);
  EXPECT_EQ(b.GetFileName(), "x.bmp");
  EXPECT_NE(b.pixels(), a.pixels());
  EXPECT_EQ(std::memcmp(b.pixels(), a.pixels(), a.pixelSize()), 0);
  EXPECT_EQ(std::memcmp(b.header(), a.header(), 40), 0);
  // Destroying the original before reading the copy again shows that the copy owns its pixels and
  // name.
  a.Destroy();
  EXPECT_TRUE(a.IsEmpty());
  EXPECT_EQ(a.GetFileName(), "");
  EXPECT_EQ(PixelAt(b, 4, 2), Coordinates(4, 2));
}

TEST(Dib, DrawPaintsAtThePositionAndDrawDibClips) {
  platform::NullWindowSurface window;
  const CDib picture = MakePicture(20, 10, Coordinates);
  picture.Draw(window, 100, 50);
  EXPECT_EQ(PixelAt(window.Pixels(), 100, 50), Coordinates(0, 0));
  EXPECT_EQ(PixelAt(window.Pixels(), 119, 59), Coordinates(19, 9));
  // Column 120 is the first one right of the 20-pixel picture and must keep the window's black.
  EXPECT_EQ(PixelAt(window.Pixels(), 120, 59), (Bgr{0, 0, 0}));

  // An 8-bit picture is shown through its colour table.
  CDib indexed;
  indexed.Create(2, 1, 8);
  indexed.colorTable()[3] = {1, 2, 3, 0};
  // With a single row, byte 1 is the right pixel.
  indexed.pixels()[1] = 3;
  indexed.Draw(window, 0, 0);
  EXPECT_EQ(PixelAt(window.Pixels(), 1, 0), (Bgr{1, 2, 3}));

  CDib canvas = Solid(8, 8, 9, 9, 9);
  // The two rows above the canvas and the columns past its right edge are cut off, so canvas (5,
  // 0) shows source (0, 2) and (7, 7) shows (2, 9).
  ASSERT_EQ(canvas.DrawDib(picture, 5, -2), 0);
  EXPECT_EQ(PixelAt(canvas, 5, 0), Coordinates(0, 2));
  EXPECT_EQ(PixelAt(canvas, 7, 7), Coordinates(2, 9));
  EXPECT_EQ(PixelAt(canvas, 4, 0), (Bgr{9, 9, 9}));
  // Drawing into an 8-bit picture is refused.
  EXPECT_EQ(indexed.DrawDib(picture, 0, 0), -1);
}

TEST(Dib, DeviceBitmapRoundTrip) {
  CDib picture = MakePicture(7, 3, Coordinates);
  DeviceBitmap* ddb = picture.CreateDdb();
  ASSERT_NE(ddb, nullptr);
  // The picture keeps the bitmap it hands out, and ReadBackDdb needs no argument to find it again.
  EXPECT_EQ(picture.GetHandle(), ddb);
  ddb->bits[0] = 200;  // as text drawn into the bitmap would
  picture.ReadBackDdb();
  EXPECT_EQ(picture.pixels()[0], 200);
}

TEST(DibSection, KeepsItsStorageThroughCreateCopyAndLoad) {
  CDibSection screen;
  // Success is 1 here, whereas Create reports it as 0.
  ASSERT_EQ(screen.CreateSection({0, 0, 640, 480}, 24, 0), 1);
  std::uint8_t* const bits = screen.pixels();
  EXPECT_EQ(screen.GetHandle()->bits.get(), bits);
  EXPECT_EQ(screen.pixelSize(), 921600u);
  // On a section this reports success but changes nothing: the checks below still find 640 columns
  // and the same storage. A pointer taken from pixels() therefore survives both Create and
  // CopyFrom.
  EXPECT_EQ(screen.Create(10, 10, 8), 0);
  const CDib small = MakePicture(3, 2, Coordinates);
  screen.CopyFrom(small);
  EXPECT_EQ(screen.pixels(), bits);
  EXPECT_EQ(screen.width(), 640);
  EXPECT_EQ(PixelAt(screen, 2, 1), Coordinates(2, 1));
  // An 8-bit section is refused, and here 0 means failure.
  EXPECT_EQ(screen.CreateSection({0, 0, 8, 8}, 8, 0), 0);
  screen.DestroySection();
  EXPECT_TRUE(screen.IsEmpty());
}
