// Pictures in memory: the bottom-up DIB layout that every drawing step of the display addresses.
//
// A CDib holds a BITMAPINFO block (header + colour table), its pixel array and the name of the
// file it came from. Rows are stored bottom-up and padded to 4 bytes; 24-bit pixels are blue,
// green, red. Callers address pixels top-down through PixelOffset, which clamps instead of
// leaving the array. CDibSection is a CDib whose pixels belong to a section (the two 640x480
// back buffers): its storage never changes size, so the window's pixels stay where they are.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "platform/windowsurface.h"

struct BITMAPINFOHEADER {
  std::uint32_t biSize;
  std::int32_t biWidth;
  std::int32_t biHeight;
  std::uint16_t biPlanes;
  std::uint16_t biBitCount;
  std::uint32_t biCompression;
  std::uint32_t biSizeImage;
  std::int32_t biXPelsPerMeter;
  std::int32_t biYPelsPerMeter;
  std::uint32_t biClrUsed;
  std::uint32_t biClrImportant;
};
static_assert(sizeof(BITMAPINFOHEADER) == 40);

struct RGBQUAD {
  std::uint8_t rgbBlue;
  std::uint8_t rgbGreen;
  std::uint8_t rgbRed;
  std::uint8_t rgbReserved;
};
static_assert(sizeof(RGBQUAD) == 4);

inline constexpr std::uint32_t BI_RGB = 0;
inline constexpr std::uint32_t BI_BITFIELDS = 3;
// biCompression of a 16-bit picture decoded from grey with alpha (a grey byte, then an alpha
// byte). GDI knows no such layout; only the converters below read it.
inline constexpr std::uint32_t kGreyAlphaPixels = 0x41594752;  // "RGYA"

// A rectangle in top-down picture coordinates; right and bottom are exclusive.
struct CRect {
  int left = 0;
  int top = 0;
  int right = 0;
  int bottom = 0;
  int Width() const { return right - left; }
  int Height() const { return bottom - top; }
};

// Bytes per stored row: every row is padded to a multiple of 4 bytes.
constexpr std::uint32_t DibStride(int width, int bitsPerPixel) {
  return static_cast<std::uint32_t>((static_cast<std::int64_t>(width) * bitsPerPixel + 31) / 32 * 4);
}

// Storage aligned for the SIMD paths of the effects; frees what operator new[] aligned gave.
struct AlignedFree {
  void operator()(std::uint8_t* p) const;
};
using AlignedBytes = std::unique_ptr<std::uint8_t[], AlignedFree>;
// Nothing (no exception) when the memory is not there.
AlignedBytes AllocateAligned(std::size_t bytes);

// The engine's stand-in for a GDI bitmap: pixels in the window's own 24-bit layout, so the window
// side can copy them without conversion.
struct DeviceBitmap {
  int width = 0;
  int height = 0;
  AlignedBytes bits;
  platform::PixelView View() const { return {bits.get(), width, height, static_cast<int>(DibStride(width, 24))}; }
};

class CDib {
 public:
  // Pictures larger than this either way are refused before anything is allocated.
  static constexpr int kMaxDimension = 16384;
  // and so is a pixel array beyond this many bytes.
  static constexpr std::uint32_t kMaxPixelBytes = 256u << 20;

  CDib() = default;
  CDib(const CDib& other);
  CDib& operator=(const CDib& other);
  virtual ~CDib();

  // 0; -1 header, -2 pixels cannot be allocated (also for sizes beyond kMaxDimension).
  virtual int Create(int width, int height, int bitsPerPixel);
  virtual void Destroy();
  // The GDI bitmap of this picture (the section of a CDibSection), or null.
  virtual DeviceBitmap* GetHandle() const { return ddb_.get(); }

  // A copy of source's header, pixels and file name; fixed storage keeps its geometry and takes
  // the common area, black around it.
  int CopyFrom(const CDib& source);
  // Copies the smaller of the two pixel sizes byte for byte: the screen-to-screen copy of pictures
  // of the same geometry.
  void CopyPixelsFrom(const CDib& source);
  const std::string& GetFileName() const { return fileName_; }
  std::string SetFileName(std::string_view name);

  // Reads a .BMP, .PNG or .OGF file (chosen by the extension); 0 or a negative result.
  int Load(std::string_view path);
  // Becomes what Load(path) would have made of the file `loaded` was read from: a copy, which
  // fixed storage converts to its own depth and geometry.
  void TakeLoaded(const CDib& loaded, std::string_view path);
  int LoadBmp(std::string_view path);
  int LoadPng(std::string_view path);
  int LoadOgf(std::string_view path);

  // Copies the 24-bit pixels of sourceRect into the destination's top-left corner. 0; -1 when
  // either picture is not 24 bits per pixel.
  int CopyRectTo(CDib& destination, const CRect& sourceRect) const;
  // Paints the whole picture with its top-left corner at (x, y) of the window.
  int Draw(platform::WindowSurface& dc, int x, int y) const;
  // Paints a rect-sized part of the picture (its lower-left corner, as the DIB origin is there).
  int DrawToRect(platform::WindowSurface& dc, const CRect& rect) const;
  // Paints source into this picture at (x, y), clipped to this picture, opaque. -1 when this
  // picture is not 24 bits per pixel (the bitmap cannot be selected).
  int DrawDib(const CDib& source, int x, int y);
  // Nearest-neighbour resampling into a new width x height x 24 picture. 0 or -1.
  int CreateScaled(const CDib& source, int width, int height);
  // A new black picture with source's top-left common area copied (same depth, or 8 -> 24 through
  // the colour table). 0 or -1.
  int CreateConverted(const CDib& source, int width, int height, int bitsPerPixel);
  // Source at its own size in 24 bits, whatever its depth: through the colour table, 16 bits as
  // 5-5-5 (or grey with alpha as its grey), 32 bits without the alpha. Keeps the file name. 0 or -1.
  int CreateAt24Bits(const CDib& source);
  // The same in 32 bits (blue, green, red, alpha): grey with alpha keeps its alpha, every other
  // depth is opaque. 0 or -1.
  int CreateAt32Bits(const CDib& source);
  // Whether the 16-bit pixels are grey and alpha bytes (kGreyAlphaPixels).
  bool HasGreyAlphaPixels() const { return bitsPerPixel() == 16 && header()->biCompression == kGreyAlphaPixels; }
  // Byte offset of pixel (x, y), top-down; outside columns read the last column, rows above or
  // below the picture read the top row.
  std::uint32_t PixelOffset(int x, int y) const;
  // Makes the 24-bit GDI bitmap of this picture from its pixels; null when that fails.
  DeviceBitmap* CreateDdb();
  // Reads the GDI bitmap's pixels back into this picture.
  void ReadBackDdb();

  // ---- fields ----
  BITMAPINFOHEADER* header() const { return reinterpret_cast<BITMAPINFOHEADER*>(header_.get()); }
  RGBQUAD* colorTable() const { return reinterpret_cast<RGBQUAD*>(header_.get() + sizeof(BITMAPINFOHEADER)); }
  std::uint32_t headerSize() const { return headerSize_; }
  // Entries the header block has room for.
  std::uint32_t colorTableEntries() const;
  std::uint8_t* pixels() const { return pixels_; }
  std::uint32_t pixelSize() const { return pixelSize_; }

  bool IsEmpty() const { return !header_ || !pixels_ || headerSize_ == 0 || pixelSize_ == 0; }
  int width() const { return header_ ? header()->biWidth : 0; }
  int height() const { return header_ ? header()->biHeight : 0; }
  int bitsPerPixel() const { return header_ ? header()->biBitCount : 0; }
  std::uint32_t stride() const { return DibStride(width(), bitsPerPixel()); }
  // The placement offset of a picture from an OGF file (the resolution fields).
  int offsetX() const { return header_ ? header()->biXPelsPerMeter : 0; }
  int offsetY() const { return header_ ? header()->biYPelsPerMeter : 0; }
  // A 24-bit picture as the window side reads it.
  platform::PixelView View() const;
  // Whether the pixel array holds all rows the header describes.
  bool HasWholeRows() const;

 protected:
  // Whether the pixels are fixed storage (a section's) that copies and loads fill in place.
  virtual bool FixedStorage() const { return false; }
  // Allocates a header block of `bytes` (zeroed); false when there is no memory.
  bool AllocateHeader(std::uint32_t bytes);
  void ReleaseHeader();
  // Fills the header as Create describes it.
  void FillHeader(int width, int height, int bitsPerPixel, std::uint32_t colorsUsed);
  // Points the picture at pixels it does not own (a section's).
  void AttachPixels(std::uint8_t* pixels, std::uint32_t size);

 private:
  void ReleasePixels();
  // Loads through a scratch picture into fixed storage, converted to its depth and geometry.
  int LoadInPlace(int (CDib::*load)(std::string_view), std::string_view path);
  // The picture at 24 bits (a copy through the colour table or the 16/32-bit layouts), or this.
  const CDib& As24Bit(CDib& scratch) const;
  // Copies the common top-left area of source into this picture's present storage.
  void CopyCommonArea(const CDib& source);
  // Takes source's file name and placement offset (after a conversion made a new header).
  void KeepPlacementOf(const CDib& source);

  AlignedBytes header_;
  std::uint32_t headerSize_ = 0;
  AlignedBytes ownedPixels_;
  std::uint8_t* pixels_ = nullptr;
  std::uint32_t pixelSize_ = 0;
  std::string fileName_;
  std::unique_ptr<DeviceBitmap> ddb_;
};

// A 640x480 back buffer: the header is its own, the pixels belong to its section.
class CDibSection final : public CDib {
 public:
  CDibSection() = default;
  ~CDibSection() override;
  CDibSection(const CDibSection&) = delete;
  CDibSection& operator=(const CDibSection&) = delete;

  // The section keeps its geometry: these do nothing.
  int Create(int, int, int) override { return 0; }
  void Destroy() override {}
  DeviceBitmap* GetHandle() const override { return section_.get(); }
  bool FixedStorage() const override { return true; }

  // 1 on success, 0 when the header or the section cannot be made. Sections are 24-bit, the one
  // depth the window shows without conversion.
  int CreateSection(const CRect& rect, int bitsPerPixel, int colours);
  void DestroySection();

 private:
  std::unique_ptr<DeviceBitmap> section_;
};
