// Picture files: BMP, PNG and OGF readers with their result codes, the private chunks, the writer.
#include <gtest/gtest.h>

#include <dirent.h>

#include <cstring>

#include "display/dib.h"
#include "display/imagefiles.h"
#include "displaytest.h"
#include "support/testgame.h"

using display_test::Be32;
using display_test::Chunk;
using display_test::kOgfSignatureText;
using display_test::kPngSignature;
using display_test::MakePicture;
using display_test::PixelAt;
using display_test::SmallRgbStream;
using testing_support::TempFolder;
using Bgr = std::array<std::uint8_t, 3>;

namespace {

// Puts the lowest byte first whatever the byte order of the host, as BMP fields need it.
std::string Le32(std::uint32_t v) {
  return {static_cast<char>(v), static_cast<char>(v >> 8), static_cast<char>(v >> 16), static_cast<char>(v >> 24)};
}
std::string Le16(std::uint16_t v) { return {static_cast<char>(v), static_cast<char>(v >> 8)}; }

// A bottom-up 24-bit BMP of width x height whose header may lie.
std::string Bmp(std::int32_t width, std::int32_t height, std::uint32_t imageSize, std::uint32_t compression = 0, int bpp = 24,
                std::uint32_t colorsUsed = 0, std::size_t pixelBytes = std::string::npos) {
  // Rows are padded to a multiple of 4 bytes: 3 pixels of 24 bits take 9 bytes and a stride of 12.
  const std::uint32_t stride = DibStride(width, bpp);
  // A negative height marks a top-down file; the number of rows is its absolute value.
  const std::size_t rows = static_cast<std::size_t>(height < 0 ? -height : height);
  // Up to 8 bits per pixel there is a colour table with 4 bytes an entry. A count of 0 stands for
  // the full table, so 4 bits give 16 entries or 64 bytes.
  const std::uint32_t tableBytes = bpp <= 8 ? 4u * (colorsUsed ? colorsUsed : 1u << bpp) : 0;
  // With pixelBytes a header can announce a huge picture while the file stays tiny: the 100000 x 2
  // case carries 16 bytes.
  std::string pixels(pixelBytes == std::string::npos ? stride * rows : pixelBytes, '\0');
  // The bytes count upwards, so the first stored pixel is {0, 1, 2} and a row can be recognised by
  // its contents.
  for (std::size_t i = 0; i < pixels.size(); ++i) pixels[i] = static_cast<char>(i);
  // The 40-byte info header. A negative height passes through the cast as two's complement, which
  // the reader gets back as a signed value.
  std::string info = Le32(40) + Le32(static_cast<std::uint32_t>(width)) + Le32(static_cast<std::uint32_t>(height)) + Le16(1) +
                     Le16(static_cast<std::uint16_t>(bpp)) + Le32(compression) + Le32(imageSize) + Le32(0) + Le32(0) +
                     Le32(colorsUsed) + Le32(0);
  // The table stops at 256 entries even if the header claims more: 300 colours would need 1200
  // bytes, but 1024 are written.
  std::string table(std::min<std::uint32_t>(tableBytes, 1024), '\0');
  // 14 bytes of file header and 40 of info header come before the colour table.
  const std::uint32_t offset = 54 + static_cast<std::uint32_t>(table.size());
  return "BM" + Le32(offset + static_cast<std::uint32_t>(pixels.size())) + Le32(0) + Le32(offset) + info + table + pixels;
}

// The count includes the entries "." and ".." and the descriptor that reads the folder itself.
// Only the comparison of two counts means anything.
int OpenDescriptors() {
  int n = 0;
  if (DIR* d = opendir("/proc/self/fd")) {
    while (readdir(d)) ++n;
    closedir(d);
  }
  return n;
}

class ImageFiles : public ::testing::Test {
 protected:
  // Writes a file into the folder and returns its engine path.
  std::string Put(std::string_view name, std::string_view bytes) {
    // Tests may use a name again; the new bytes then take the place of the old file.
    folder.Write(name, bytes);
    return folder.engine() + std::string(name);
  }
  TempFolder folder;
};

}  // namespace

TEST_F(ImageFiles, ResultCodes) {
  struct Case {
    const char* name;
    std::string bytes;
    int result;
  };
  const std::string png = std::string(kPngSignature) + SmallRgbStream();
  const std::string bmp = Bmp(3, 2, 0);
  // The code 0 is a loaded picture, -1 a file that is absent or whose extension is not handled, -2
  // contents that are refused, and -100 a BMP that ends too early. The extension chooses the
  // reader, so valid PNG bytes named a.jpg give -1. A stated image size of 4000 runs past the end
  // of the file (-100), while 8 is less than the 24 bytes the rows need (-2).
  const std::vector<Case> cases = {
      {"a.jpg", png, -1},
      {"ok.bmp", bmp, 0},
      {"notbm.bmp", "XM" + bmp.substr(2), -2},
      {"tiny.bmp", "B", -2},
      {"header.bmp", bmp.substr(0, 30), -100},
      {"rows.bmp", bmp.substr(0, bmp.size() - 3), -100},
      {"lying-size.bmp", Bmp(3, 2, 4000), -100},
      {"short-size.bmp", Bmp(3, 2, 8), -2},
      {"huge.bmp", Bmp(100000, 2, 0, 0, 24, 0, 16), -2},
      {"huge-area.bmp", Bmp(16000, 16000, 0, 0, 24, 0, 16), -2},
      {"zero.bmp", Bmp(0, 2, 0), -2},
      {"rle.bmp", Bmp(4, 2, 0, 1, 8), -2},
      {"palette-lie.bmp", Bmp(4, 2, 0, 0, 8, 300), -2},
      {"depth.bmp", Bmp(4, 2, 0, 0, 7), -2},
      {"ok.png", png, 0},
      {"plain.png", "not a picture at all", -2},
      {"truncated.png", png.substr(0, png.size() - 20), -2},
      {"huge.png", std::string(kPngSignature) + display_test::Ihdr(100000, 1, 8, 2) + Chunk("IEND", ""), -2},
      {"huge-area.png", std::string(kPngSignature) + display_test::Ihdr(16000, 16000, 8, 6) + Chunk("IEND", ""), -2},
      {"ok.ogf", std::string(kOgfSignatureText) + SmallRgbStream(), 0},
      {"short.ogf", "Orvex", -2},
      {"truncated.OGF", (std::string(kOgfSignatureText) + SmallRgbStream()).substr(0, 40), -2},
  };
  // Taken before the first load, so that a reader which returns early without closing its file
  // shows up as a higher count at the end.
  const int descriptors = OpenDescriptors();
  for (const Case& c : cases) {
    // A new picture for each case, since IsEmpty would otherwise still see the result of an
    // earlier load.
    CDib dib;
    const int result = dib.Load(Put(c.name, c.bytes));
    EXPECT_EQ(result, c.result) << c.name;
    if (result == 0) {
      EXPECT_FALSE(dib.IsEmpty()) << c.name;
      EXPECT_EQ(dib.GetFileName(), folder.engine() + c.name);
    } else if (result != -1) {
      EXPECT_TRUE(dib.IsEmpty()) << c.name << ": a failed load leaves no picture";
    }
  }
  // One missing file per reader, with the capital extension for OGF.
  for (const char* missing : {"missing.bmp", "missing.png", "missing.OGF"}) {
    CDib dib;
    EXPECT_EQ(dib.Load(folder.engine() + missing), -1) << missing;
  }
  EXPECT_EQ(OpenDescriptors(), descriptors) << "every file is closed again";
}

TEST_F(ImageFiles, BmpKeepsItsHeaderAndTurnsTopDownRowsOver) {
  CDib bottomUp, topDown;
  ASSERT_EQ(bottomUp.LoadBmp(Put("up.bmp", Bmp(3, 2, 0))), 0);
  ASSERT_EQ(topDown.LoadBmp(Put("down.bmp", Bmp(3, -2, 0))), 0);
  EXPECT_EQ(bottomUp.width(), 3);
  // The sign is used up in loading: a file height of -2 becomes a picture of height 2 with its
  // rows in bottom-up order.
  EXPECT_EQ(topDown.height(), 2);
  EXPECT_EQ(bottomUp.pixelSize(), 24u);
  // Stored row 0 of the bottom-up file is the lowest row; the top-down file lists it first.
  EXPECT_EQ(PixelAt(bottomUp, 0, 1), (Bgr{0, 1, 2}));
  EXPECT_EQ(PixelAt(topDown, 0, 0), (Bgr{0, 1, 2}));
  CDib indexed;
  ASSERT_EQ(indexed.LoadBmp(Put("pal.bmp", Bmp(5, 3, 0, 0, 4, 3))), 0);
  EXPECT_EQ(indexed.bitsPerPixel(), 4);
  // Only the 3 colours in use count, not the 16 that 4 bits allow: 40 bytes of header and 3 * 4 of
  // table.
  EXPECT_EQ(indexed.headerSize(), 40u + 12u);
}

TEST_F(ImageFiles, OgfPlacementAndPrivateChunks) {
  // The payload is x and then y, each as 4 bytes with the highest first.
  const std::string pos = Chunk("POSn", Be32(12) + Be32(345));
  struct Case {
    const char* name;
    std::string bytes;
    int result;
    int x, y;
  };
  const std::string ogf(kOgfSignatureText);
  // In PNG a capital first letter makes a chunk critical. The unknown ABCD therefore fails the
  // load, while abcD is skipped. POSn counts only with its full 8 bytes: a shorter one is ignored,
  // and one after IDAT is an error. A short or late xPAL does no harm. Either signature is
  // accepted by LoadOgf.
  const std::vector<Case> cases = {
      {"pos.OGF", ogf + SmallRgbStream(pos), 0, 12, 345},
      {"pngsig.OGF", std::string(kPngSignature) + SmallRgbStream(pos), 0, 12, 345},
      {"none.OGF", ogf + SmallRgbStream(), 0, 0, 0},
      {"short-pos.OGF", ogf + SmallRgbStream(Chunk("POSn", Be32(12) + "ab")), 0, 0, 0},
      {"late-pos.OGF", ogf + SmallRgbStream("", pos), -2, 0, 0},
      {"xpal.OGF", ogf + SmallRgbStream(Chunk("xPAL", std::string(1024, 'p')) + pos), 0, 12, 345},
      {"short-xpal.OGF", ogf + SmallRgbStream(Chunk("xPAL", "ppp")), 0, 0, 0},
      {"late-xpal.OGF", ogf + SmallRgbStream("", Chunk("xPAL", std::string(1024, 'p'))), 0, 0, 0},
      {"unknown-critical.OGF", ogf + SmallRgbStream(Chunk("ABCD", "x")), -2, 0, 0},
      {"unknown-ancillary.OGF", ogf + SmallRgbStream(Chunk("abcD", "x")), 0, 0, 0},
  };
  for (const Case& c : cases) {
    CDib dib;
    EXPECT_EQ(dib.LoadOgf(Put(c.name, c.bytes)), c.result) << c.name;
    EXPECT_EQ(dib.offsetX(), c.x) << c.name;
    EXPECT_EQ(dib.offsetY(), c.y) << c.name;
  }
  // A POSn whose CRC is wrong is a damaged critical chunk.
  std::string badCrc = ogf + SmallRgbStream(pos);
  // Skips the signature (8), the whole IHDR chunk (4 + 4 + 13 + 4 = 25), the length and type of
  // POSn (8) and its data (8). Index 51 is then the third byte of the CRC.
  badCrc[8 + 25 + 8 + 8 + 2] ^= 1;
  CDib dib;
  EXPECT_EQ(dib.LoadOgf(Put("crc.OGF", badCrc)), -2);
  // The same stream as a PNG file loads too, with the resolution fields from pHYs only.
  EXPECT_EQ(dib.LoadPng(Put("pos.png", std::string(kPngSignature) + SmallRgbStream(pos))), 0);
  // LoadPng accepts the POSn chunk but takes no placement from it.
  EXPECT_EQ(dib.offsetX(), 0);
  EXPECT_EQ(dib.LoadPng(Put("phys.png", std::string(kPngSignature) +
                                            SmallRgbStream(Chunk("pHYs", Be32(2835) + Be32(2836) + std::string(1, '\1'))))),
            0);
  // The offsets are read from the resolution fields of the header, so a pHYs value of a PNG file
  // appears here as it stands.
  EXPECT_EQ(dib.offsetX(), 2835);
  EXPECT_EQ(dib.offsetY(), 2836);
  EXPECT_EQ(PixelAt(dib, 0, 0), (Bgr{0, 0, 255}));
  EXPECT_EQ(PixelAt(dib, 1, 1), (Bgr{255, 255, 255}));
}

TEST_F(ImageFiles, DepthsFollowColourTypeAndBitDepth) {
  // Leaves out the signature, so that both readers get the same one-pixel stream behind their own.
  const auto Stream = [](int depth, int colorType, std::string row) {
    return display_test::Ihdr(1, 1, depth, colorType) + display_test::Idat({row}) + Chunk("IEND", "");
  };
  struct Case {
    int depth, colorType;
    std::string row;
    int pngBpp, ogfBpp;
  };
  // 16-bit channels are reduced to 8 bits, except for grey in an OGF file, which stays at 16. The
  // rows contain no zero byte, because a string built from a literal would end there.
  for (const Case& c : {Case{16, 2, std::string(6, '\x40'), 24, 24}, Case{16, 0, "\x12\x34", 8, 16}, Case{16, 6, std::string(8, '\x40'), 32, 32},
                        Case{8, 4, "\x10\x20", 16, 16}, Case{4, 0, "\xf0", 4, 4}, Case{8, 2, "abc", 24, 24}}) {
    CDib png, ogf;
    ASSERT_EQ(png.LoadPng(Put("d.png", std::string(kPngSignature) + Stream(c.depth, c.colorType, c.row))), 0);
    ASSERT_EQ(ogf.LoadOgf(Put("d.OGF", std::string(kOgfSignatureText) + Stream(c.depth, c.colorType, c.row))), 0);
    EXPECT_EQ(png.bitsPerPixel(), c.pngBpp) << c.depth << "/" << c.colorType;
    EXPECT_EQ(ogf.bitsPerPixel(), c.ogfBpp) << c.depth << "/" << c.colorType;
  }
  CDib grey16;
  ASSERT_EQ(grey16.LoadOgf(Put("g.OGF", std::string(kOgfSignatureText) + Stream(16, 0, "\x12\x34"))), 0);
  // The two bytes keep the order of the file, high byte first; they are not swapped.
  EXPECT_EQ(grey16.pixels()[0], 0x12);
  EXPECT_EQ(grey16.pixels()[1], 0x34);
}

TEST_F(ImageFiles, WriterRoundTripsEveryDepthItWrites) {
  CDib rgb = MakePicture(640, 480, [](int x, int y) { return Bgr{static_cast<std::uint8_t>(x), static_cast<std::uint8_t>(y), 7}; });
  // These fields hold the placement that offsetX and offsetY return, and both formats have to
  // carry it.
  rgb.header()->biXPelsPerMeter = 40;
  rgb.header()->biYPelsPerMeter = 2;
  CDib rgba, indexed, grey;
  rgba.Create(3, 3, 32);
  for (std::uint32_t i = 0; i < rgba.pixelSize(); ++i) rgba.pixels()[i] = static_cast<std::uint8_t>(i * 7);
  indexed.Create(5, 2, 4);
  indexed.header()->biClrUsed = 3;
  indexed.colorTable()[2] = {1, 2, 3, 0};
  // The high half of the byte is the left pixel, so the row starts with the colours 2 and 1, both
  // inside the table of 3.
  indexed.pixels()[0] = 0x21;
  grey.Create(9, 2, 1);
  grey.header()->biClrUsed = 0;
  // Nine 1-bit pixels need 2 bytes, padded to a stride of 4. Byte 4 is thus the start of the
  // second stored row, and 0x80 sets its leftmost pixel.
  grey.pixels()[4] = 0x80;
  for (const CDib* picture : {&rgb, &rgba, &indexed, &grey}) {
    for (PictureFileFormat format : {PictureFileFormat::Png, PictureFileFormat::Ogf}) {
      // Load picks its reader by the extension, so the name has to match the format written.
      const std::string path = folder.engine() + (format == PictureFileFormat::Png ? "w.png" : "w.OGF");
      ASSERT_EQ(WritePictureFile(*picture, path, format), 0);
      CDib back;
      ASSERT_EQ(back.Load(path), 0);
      EXPECT_EQ(back.width(), picture->width());
      EXPECT_EQ(back.bitsPerPixel(), picture->bitsPerPixel());
      EXPECT_EQ(back.offsetX(), picture->offsetX());
      EXPECT_EQ(back.offsetY(), picture->offsetY());
      for (int row = 0; row < back.height(); ++row) {
        // Counts only bytes that hold pixels, rounded up: 5 pixels of 4 bits give 3. The padding
        // behind them is left out of the comparison.
        const std::size_t bytes = (static_cast<std::size_t>(back.width()) * back.bitsPerPixel() + 7) / 8;
        ASSERT_EQ(std::memcmp(back.pixels() + back.stride() * row, picture->pixels() + picture->stride() * row, bytes), 0);
      }
    }
  }
  EXPECT_EQ(rgb.stride(), 1920u);
  // No file with the trailing tilde may remain after a successful write.
  EXPECT_FALSE(folder.Exists("w.png~"));
  EXPECT_EQ(WritePictureFile(rgb, folder.engine() + "no\\such\\folder\\x.png", PictureFileFormat::Png), -1);
}

TEST_F(ImageFiles, LoadingIntoABackBufferKeepsItsGeometry) {
  CDibSection screen;
  ASSERT_EQ(screen.CreateSection({0, 0, 640, 480}, 24, 0), 1);
  std::uint8_t* bits = screen.pixels();
  ASSERT_EQ(screen.Load(Put("s.png", std::string(kPngSignature) + SmallRgbStream())), 0);
  // The picture is copied into the existing memory; the pixel pointer taken before the load must
  // still be the current one.
  EXPECT_EQ(screen.pixels(), bits);
  EXPECT_EQ(screen.width(), 640);
  EXPECT_EQ(PixelAt(screen, 1, 0), (Bgr{0, 255, 0}));
  // The rest of the 640 x 480 area around the 2x2 picture is black.
  EXPECT_EQ(PixelAt(screen, 2, 0), (Bgr{0, 0, 0}));
  EXPECT_EQ(screen.GetFileName(), folder.engine() + "s.png");
  // An RGBA picture is shown without its alpha.
  CDib rgba;
  rgba.Create(1, 1, 32);
  std::memcpy(rgba.pixels(), "\x01\x02\x03\x80", 4);
  ASSERT_EQ(WritePictureFile(rgba, folder.engine() + "a.png", PictureFileFormat::Png), 0);
  ASSERT_EQ(screen.Load(folder.engine() + "a.png"), 0);
  // The colour bytes arrive unchanged; they are not scaled by the alpha of 0x80.
  EXPECT_EQ(PixelAt(screen, 0, 0), (Bgr{1, 2, 3}));
  // This pixel was green after the previous load. Black here means that a smaller picture leaves
  // no remains of the one before.
  EXPECT_EQ(PixelAt(screen, 1, 0), (Bgr{0, 0, 0}));
}
