// PNG and OGF pictures through libpng: the readers with the POSn and xPAL chunks, and the writer.
//
// libpng reports errors by longjmp to the setjmp in Decode/Encode. Those two functions keep every
// object with a destructor in the caller's Decoder/Encoder, so no destructor is skipped.
#include <png.h>

#include <algorithm>
#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "common/log.h"
#include "display/dib.h"
#include "display/imagefiles.h"
#include "platform/filesystem.h"

namespace {

enum class Flavour { Png, Ogf };

constexpr int kOpenFailed = -1;
constexpr int kDecodeFailed = -2;

std::uint32_t Be32(const std::uint8_t* p) { return std::uint32_t{p[0]} << 24 | p[1] << 16 | p[2] << 8 | p[3]; }

void PutBe32(std::uint8_t* p, std::uint32_t v) {
  p[0] = static_cast<std::uint8_t>(v >> 24), p[1] = static_cast<std::uint8_t>(v >> 16);
  p[2] = static_cast<std::uint8_t>(v >> 8), p[3] = static_cast<std::uint8_t>(v);
}

// What the private chunks of the header part left in the stream.
struct PrivateChunks {
  bool headerDone = false;
  bool hasPos = false;
  std::uint32_t posX = 0;
  std::uint32_t posY = 0;
  bool hasExtendedPalette = false;
  std::uint8_t extendedPalette[1024];
};

[[noreturn]] void QuietError(png_structp png, png_const_charp) { png_longjmp(png, 1); }
void QuietWarning(png_structp, png_const_charp) {}
// A PNG file's problems are the author's to read in the log, not the player's on the terminal.
[[noreturn]] void LoggedError(png_structp png, png_const_charp message) {
  Log("libpng error: %s\n", message);
  png_longjmp(png, 1);
}
void LoggedWarning(png_structp, png_const_charp message) { Log("libpng warning: %s\n", message); }

void ReadFromFile(png_structp png, png_bytep out, std::size_t bytes) {
  auto* file = static_cast<std::FILE*>(png_get_io_ptr(png));
  if (std::fread(out, 1, bytes, file) != bytes) png_error(png, "Read Error");
}

// libpng has checked the chunk's CRC before this runs (fatal for POSn, a critical chunk).
int ReadPrivateChunk(png_structp png, png_unknown_chunkp chunk) {
  auto* chunks = static_cast<PrivateChunks*>(png_get_user_chunk_ptr(png));
  if (std::memcmp(chunk->name, "POSn", 4) == 0) {
    // Past the first IDAT it is an unknown critical chunk, which ends the decoding.
    if (chunks->headerDone) return 0;
    if (chunk->size != 8) {
      png_chunk_warning(png, "Incorrect POSn chunk length");
      return 1;
    }
    chunks->posX = Be32(chunk->data);
    chunks->posY = Be32(chunk->data + 4);
    chunks->hasPos = true;
    std::fputs("png_POSn : read\n", stdout);
    return 1;
  }
  if (std::memcmp(chunk->name, "xPAL", 4) == 0) {
    if (chunks->headerDone) return 1;
    if (chunk->size != sizeof chunks->extendedPalette) {
      png_chunk_warning(png, "Incorrect xPAL chunk length");
      return 1;
    }
    chunks->hasExtendedPalette = true;
    std::memcpy(chunks->extendedPalette, chunk->data, sizeof chunks->extendedPalette);
    std::fputs("png_xPAL : read\n", stdout);
    return 1;
  }
  // Other unknown ancillary chunks are dropped; unknown critical ones end the decoding.
  return (chunk->name[0] & 0x20) != 0 ? 1 : 0;
}

struct Decoder {
  png_structp png = nullptr;
  png_infop info = nullptr;
  PrivateChunks chunks;
  std::vector<png_bytep> rows;
  ~Decoder() { png_destroy_read_struct(&png, &info, nullptr); }
};

// The picture's bits per pixel for the file's colour type and bit depth (after any stripping).
int BitsPerPixel(int colorType, int depth) {
  if (depth != 8) return depth;
  switch (colorType) {
    case PNG_COLOR_TYPE_RGB: return 24;
    case PNG_COLOR_TYPE_GRAY_ALPHA: return 16;
    case PNG_COLOR_TYPE_RGB_ALPHA: return 32;
    default: return 8;  // grey and palette
  }
}

int Decode(Decoder& d, std::FILE* file, CDib& dib, Flavour flavour) {
  if (setjmp(png_jmpbuf(d.png))) return kDecodeFailed;
  png_set_read_fn(d.png, file, ReadFromFile);
  png_set_read_user_chunk_fn(d.png, &d.chunks, ReadPrivateChunk);
  png_set_user_limits(d.png, CDib::kMaxDimension, CDib::kMaxDimension);
  // An OGF signature is skipped without being compared.
  png_set_sig_bytes(d.png, flavour == Flavour::Ogf ? 8 : 0);
  png_read_info(d.png, d.info);
  d.chunks.headerDone = true;
  png_set_bgr(d.png);
  png_uint_32 width = 0, height = 0;
  int depth = 0, colorType = 0;
  png_get_IHDR(d.png, d.info, &width, &height, &depth, &colorType, nullptr, nullptr, nullptr);
  // 16-bit samples stay only in OGF grey pictures, whose two bytes a pixel fit a 16-bit row;
  // in any other colour type they would not fit, so they are stripped there too.
  if (depth == 16 && (flavour == Flavour::Png || colorType != PNG_COLOR_TYPE_GRAY)) {
    png_set_strip_16(d.png);
    depth = 8;
  }
  const int bpp = BitsPerPixel(colorType, depth);
  png_set_interlace_handling(d.png);
  png_read_update_info(d.png, d.info);
  if (png_get_rowbytes(d.png, d.info) > DibStride(static_cast<int>(width), bpp)) return kDecodeFailed;
  if (dib.Create(static_cast<int>(width), static_cast<int>(height), bpp) != 0) return kDecodeFailed;

  BITMAPINFOHEADER& h = *dib.header();
  h.biClrUsed = 0;
  if (colorType == PNG_COLOR_TYPE_GRAY_ALPHA) h.biCompression = kGreyAlphaPixels;
  png_colorp palette = nullptr;
  int paletteEntries = 0;
  if (colorType == PNG_COLOR_TYPE_PALETTE && png_get_PLTE(d.png, d.info, &palette, &paletteEntries) != 0) {
    const std::uint32_t n = std::min<std::uint32_t>(static_cast<std::uint32_t>(paletteEntries), dib.colorTableEntries());
    for (std::uint32_t i = 0; i < n; ++i) dib.colorTable()[i] = {palette[i].blue, palette[i].green, palette[i].red, 0};
    h.biClrUsed = n;
  } else if (colorType == PNG_COLOR_TYPE_GRAY && bpp <= 8) {
    // A grey ramp, so that a conversion to 24 bits shows the picture as it is.
    const std::uint32_t n = dib.colorTableEntries();
    for (std::uint32_t i = 0; i < n; ++i) {
      const auto v = static_cast<std::uint8_t>(i * 255 / (n - 1));
      dib.colorTable()[i] = {v, v, v, 0};
    }
  }
  if (flavour == Flavour::Ogf) {
    h.biXPelsPerMeter = static_cast<std::int32_t>(d.chunks.posX);
    h.biYPelsPerMeter = static_cast<std::int32_t>(d.chunks.posY);
  } else {
    h.biXPelsPerMeter = static_cast<std::int32_t>(png_get_x_pixels_per_meter(d.png, d.info));
    h.biYPelsPerMeter = static_cast<std::int32_t>(png_get_y_pixels_per_meter(d.png, d.info));
  }

  d.rows.resize(height);
  for (png_uint_32 i = 0; i < height; ++i) d.rows[i] = dib.pixels() + dib.stride() * (height - i - 1);
  png_read_image(d.png, d.rows.data());
  png_read_end(d.png, d.info);
  return 0;
}

int LoadWithLibpng(CDib& dib, std::string_view path, Flavour flavour) {
  platform::FilePtr file = platform::OpenFile(path, "rb");
  if (!file) return kOpenFailed;
  dib.Destroy();
  Decoder d;
  // PNG files keep libpng's own messages, in the log; OGF files are decoded quietly.
  d.png = flavour == Flavour::Ogf ? png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, QuietError, QuietWarning)
                                  : png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, LoggedError, LoggedWarning);
  if (!d.png) return kDecodeFailed;
  d.info = png_create_info_struct(d.png);
  if (!d.info) return kDecodeFailed;
  if (flavour == Flavour::Ogf && std::fseek(file.get(), 8, SEEK_SET) != 0) return kDecodeFailed;
  if (Decode(d, file.get(), dib, flavour) != 0) {
    dib.Destroy();
    return kDecodeFailed;
  }
  dib.SetFileName(path);
  return 0;
}

// ---- writing ----

struct Encoder {
  png_structp png = nullptr;
  png_infop info = nullptr;
  std::string bytes;
  std::vector<png_bytep> rows;
  ~Encoder() { png_destroy_write_struct(&png, &info); }
};

void AppendToString(png_structp png, png_bytep data, std::size_t length) {
  static_cast<std::string*>(png_get_io_ptr(png))->append(reinterpret_cast<const char*>(data), length);
}
void NoFlush(png_structp) {}

int WriteStream(Encoder& e, const CDib& picture, PictureFileFormat format, int colorType, int depth) {
  if (setjmp(png_jmpbuf(e.png))) return kDecodeFailed;
  png_set_write_fn(e.png, &e.bytes, AppendToString, NoFlush);
  if (format == PictureFileFormat::Ogf) {
    e.bytes.assign(kOgfSignature.begin(), kOgfSignature.end());
    png_set_sig_bytes(e.png, 8);
  }
  const auto width = static_cast<png_uint_32>(picture.width());
  const auto height = static_cast<png_uint_32>(picture.height());
  const BITMAPINFOHEADER& h = *picture.header();
  png_set_IHDR(e.png, e.info, width, height, depth, colorType, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
               PNG_FILTER_TYPE_DEFAULT);
  if (colorType == PNG_COLOR_TYPE_PALETTE) {
    png_color palette[256];
    const std::uint32_t n = std::min({h.biClrUsed, picture.colorTableEntries(), 1u << depth});
    for (std::uint32_t i = 0; i < n; ++i) {
      const RGBQUAD c = picture.colorTable()[i];
      palette[i] = {c.rgbRed, c.rgbGreen, c.rgbBlue};
    }
    png_set_PLTE(e.png, e.info, palette, static_cast<int>(n));
  }
  const bool hasOffset = h.biXPelsPerMeter != 0 || h.biYPelsPerMeter != 0;
  if (format == PictureFileFormat::Png && hasOffset) {
    png_set_pHYs(e.png, e.info, static_cast<png_uint_32>(h.biXPelsPerMeter), static_cast<png_uint_32>(h.biYPelsPerMeter),
                 PNG_RESOLUTION_METER);
  }
  png_write_info(e.png, e.info);
  if (format == PictureFileFormat::Ogf && hasOffset) {
    std::uint8_t pos[8];
    PutBe32(pos, static_cast<std::uint32_t>(h.biXPelsPerMeter));
    PutBe32(pos + 4, static_cast<std::uint32_t>(h.biYPelsPerMeter));
    png_write_chunk(e.png, reinterpret_cast<png_const_bytep>("POSn"), pos, sizeof pos);
  }
  png_set_bgr(e.png);
  e.rows.resize(height);
  for (png_uint_32 i = 0; i < height; ++i) e.rows[i] = picture.pixels() + picture.stride() * (height - i - 1);
  png_write_image(e.png, e.rows.data());
  png_write_end(e.png, nullptr);
  return 0;
}

int Encode(Encoder& e, const CDib& picture, PictureFileFormat format) {
  const int bpp = picture.bitsPerPixel();
  const BITMAPINFOHEADER& h = *picture.header();
  int colorType = PNG_COLOR_TYPE_GRAY;
  int depth = bpp;
  if (bpp == 24) colorType = PNG_COLOR_TYPE_RGB, depth = 8;
  else if (bpp == 32) colorType = PNG_COLOR_TYPE_RGB_ALPHA, depth = 8;
  else if (bpp == 16) colorType = PNG_COLOR_TYPE_GRAY_ALPHA, depth = 8;
  else if (bpp != 1 && bpp != 2 && bpp != 4 && bpp != 8) return kDecodeFailed;
  else if (h.biClrUsed != 0) colorType = PNG_COLOR_TYPE_PALETTE;
  return WriteStream(e, picture, format, colorType, depth);
}

}  // namespace

int CDib::LoadPng(std::string_view path) {
  if (FixedStorage()) return LoadInPlace(&CDib::LoadPng, path);
  return LoadWithLibpng(*this, path, Flavour::Png);
}

int CDib::LoadOgf(std::string_view path) {
  if (FixedStorage()) return LoadInPlace(&CDib::LoadOgf, path);
  return LoadWithLibpng(*this, path, Flavour::Ogf);
}

int WritePictureFile(const CDib& picture, std::string_view path, PictureFileFormat format) {
  if (!picture.HasWholeRows()) return kDecodeFailed;
  Encoder e;
  e.png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, QuietError, QuietWarning);
  if (!e.png) return kDecodeFailed;
  e.info = png_create_info_struct(e.png);
  if (!e.info || Encode(e, picture, format) != 0) return kDecodeFailed;
  // Written beside the target and renamed over it, so no half-written file is ever left behind.
  const std::string temporary = std::string(path) + "~";
  {
    platform::FilePtr file = platform::OpenFile(temporary, "wb");
    if (!file) return kOpenFailed;
    const bool written = std::fwrite(e.bytes.data(), 1, e.bytes.size(), file.get()) == e.bytes.size();
    if (std::fclose(file.release()) != 0 || !written) {
      platform::DeleteFile(temporary);
      return kOpenFailed;
    }
  }
  if (!platform::RenameFile(temporary, path)) {
    platform::DeleteFile(temporary);
    return kOpenFailed;
  }
  return 0;
}
