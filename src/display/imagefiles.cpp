// CDib::Load: the choice of reader by extension, and the Windows bitmap reader.
#include <algorithm>
#include <cstring>
#include <vector>

#include "common/utilities.h"
#include "display/dib.h"
#include "display/imagefiles.h"
#include "platform/cp932.h"
#include "platform/filesystem.h"
#include "platform/windowsurface.h"

namespace {

constexpr int kBmpOpenFailed = -1;
constexpr int kBmpNotBitmap = -2;
constexpr int kBmpReadFailed = -100;

std::uint32_t Le32(const std::uint8_t* p) { return p[0] | p[1] << 8 | p[2] << 16 | std::uint32_t{p[3]} << 24; }

bool ReadAt(std::FILE* f, long offset, void* out, std::size_t bytes) {
  return std::fseek(f, offset, SEEK_SET) == 0 && std::fread(out, 1, bytes, f) == bytes;
}

// Bit fields that say no more than BI_RGB does: 16 bits as 5-5-5, 32 bits as blue, green, red.
bool PlainBitFields(std::FILE* f, long at, int bpp) {
  std::uint8_t masks[12];
  if (!ReadAt(f, at, masks, sizeof masks)) return false;
  if (bpp == 16) return Le32(masks) == 0x7C00 && Le32(masks + 4) == 0x03E0 && Le32(masks + 8) == 0x001F;
  return Le32(masks) == 0xFF0000 && Le32(masks + 4) == 0x00FF00 && Le32(masks + 8) == 0x0000FF;
}

}  // namespace

int CDib::LoadInPlace(int (CDib::*load)(std::string_view), std::string_view path) {
  CDib loaded;
  const int result = (loaded.*load)(path);
  if (result != 0) return result;
  TakeLoaded(loaded, path);
  return 0;
}

void CDib::TakeLoaded(const CDib& loaded, std::string_view path) {
  CDib converted;
  CopyFrom(FixedStorage() && bitsPerPixel() == 24 ? loaded.As24Bit(converted) : loaded);
  SetFileName(path);
}

int CDib::Load(std::string_view path) {
  const std::string extension = platform::cp932::Upper(ExtensionPart(path));
  if (extension == ".BMP") return LoadBmp(path);
  if (extension == ".PNG") return LoadPng(path);
  if (extension == ".OGF") return LoadOgf(path);
  return -1;
}

// The header is kept as the file gives it, except that version 4 and 5 headers become the
// 40-byte header, top-down rows are turned bottom-up and plain bit fields become BI_RGB, so the
// rest of the display sees one layout. A header whose sizes do not fit the file is refused
// before anything is allocated.
int CDib::LoadBmp(std::string_view path) {
  if (FixedStorage()) return LoadInPlace(&CDib::LoadBmp, path);
  Destroy();
  platform::FilePtr file = platform::OpenFile(path, "rb");
  if (!file) return kBmpOpenFailed;
  std::FILE* f = file.get();
  std::uint8_t fileHeader[14];
  const std::size_t got = std::fread(fileHeader, 1, sizeof fileHeader, f);
  if (got < 2 || fileHeader[0] != 'B' || fileHeader[1] != 'M') return kBmpNotBitmap;
  if (got < sizeof fileHeader) return kBmpReadFailed;
  BITMAPINFOHEADER info;
  if (std::fread(&info, 1, sizeof info, f) != sizeof info) return kBmpReadFailed;
  if (std::fseek(f, 0, SEEK_END) != 0) return kBmpReadFailed;
  const long fileSize = std::ftell(f);

  const int bpp = info.biBitCount;
  const bool topDown = info.biHeight < 0;
  const std::int64_t height = topDown ? -std::int64_t{info.biHeight} : info.biHeight;
  const bool knownDepth = bpp == 1 || bpp == 2 || bpp == 4 || bpp == 8 || bpp == 16 || bpp == 24 || bpp == 32;
  if (info.biSize < sizeof info || info.biSize > 1024 || !knownDepth || info.biWidth <= 0 ||
      info.biWidth > kMaxDimension || height <= 0 || height > kMaxDimension) {
    return kBmpNotBitmap;
  }
  long tableAt = 14 + static_cast<long>(info.biSize);
  if (info.biCompression == BI_BITFIELDS && (bpp == 16 || bpp == 32)) {
    // A 40-byte header is followed by the three masks; later versions hold them inside.
    const long masksAt = info.biSize == sizeof info ? tableAt : 14 + 40;
    if (!PlainBitFields(f, masksAt, bpp)) return kBmpNotBitmap;
    if (info.biSize == sizeof info) tableAt += 12;
    info.biCompression = BI_RGB;
  }
  if (info.biCompression != BI_RGB) return kBmpNotBitmap;
  std::uint32_t entries = 0;
  if (bpp <= 8) {
    entries = info.biClrUsed != 0 ? info.biClrUsed : 1u << bpp;
    if (entries > (1u << bpp)) return kBmpNotBitmap;
  }
  const std::uint64_t rowBytes = DibStride(info.biWidth, bpp);
  const std::uint64_t needed = rowBytes * static_cast<std::uint64_t>(height);
  const std::uint64_t pixelSize = info.biSizeImage != 0 ? info.biSizeImage : needed;
  if (pixelSize < needed || pixelSize > kMaxPixelBytes) return kBmpNotBitmap;
  const long tableEnd = tableAt + 4 * static_cast<long>(entries);
  // Pixels start at the file header's offset when that is plausible, else right after the table.
  const std::uint32_t declaredAt = Le32(fileHeader + 10);
  const long pixelsAt = declaredAt >= static_cast<std::uint64_t>(tableEnd) && declaredAt + pixelSize <= static_cast<std::uint64_t>(fileSize)
                      ? static_cast<long>(declaredAt)
                      : tableEnd;
  // A header that promises more pixels than the file holds is refused before allocating them.
  if (fileSize < 0 || static_cast<std::uint64_t>(pixelsAt) + pixelSize > static_cast<std::uint64_t>(fileSize)) return kBmpReadFailed;

  if (!AllocateHeader(sizeof info + 4 * entries)) return kBmpReadFailed;
  info.biSize = sizeof info;
  info.biHeight = static_cast<std::int32_t>(height);
  std::memcpy(header_.get(), &info, sizeof info);
  ownedPixels_ = AllocateAligned(pixelSize);
  if (!ownedPixels_ || !ReadAt(f, tableAt, colorTable(), 4 * entries)) {
    Destroy();
    return kBmpReadFailed;
  }
  pixels_ = ownedPixels_.get();
  pixelSize_ = static_cast<std::uint32_t>(pixelSize);
  if (!ReadAt(f, pixelsAt, pixels_, pixelSize_)) {
    Destroy();
    return kBmpReadFailed;
  }
  if (topDown) {
    std::vector<std::uint8_t> row(rowBytes);
    for (std::int64_t top = 0, bottom = height - 1; top < bottom; ++top, --bottom) {
      std::uint8_t* a = pixels_ + top * rowBytes;
      std::uint8_t* b = pixels_ + bottom * rowBytes;
      std::memcpy(row.data(), a, rowBytes);
      std::memcpy(a, b, rowBytes);
      std::memcpy(b, row.data(), rowBytes);
    }
  }
  file.reset();
  SetFileName(path);
  return 0;
}

int WriteWindowPicture(const platform::PixelView& pixels, std::string_view path) {
  CDib picture;
  if (picture.Create(pixels.width, pixels.height, 24) != 0 ||
      picture.pixelSize() < static_cast<std::uint32_t>(pixels.stride * pixels.height)) {
    return -2;
  }
  std::memcpy(picture.pixels(), pixels.bits, static_cast<std::size_t>(pixels.stride) * pixels.height);
  return WritePictureFile(picture, path, PictureFileFormat::Png);
}
