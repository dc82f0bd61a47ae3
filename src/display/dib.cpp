// CDib and CDibSection: storage, copies, clamped addressing and the GDI-style drawing calls.
#include "display/dib.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <vector>

namespace {

// Allocation and release must both use this value, because aligned memory has to be deleted with
// the alignment it was requested with.
constexpr std::size_t kPixelAlignment = 64;

// 8 bits give 256 entries, 1 bit gives 2, and deeper pictures have no table. The depth must not be
// negative, which Create checks beforehand.
std::uint32_t TableEntriesFor(int bitsPerPixel) { return bitsPerPixel <= 8 ? 1u << bitsPerPixel : 0; }

// Zero is allowed: such a picture gets a header but no pixels.
bool SizeAllowed(int width, int height) {
  return width >= 0 && height >= 0 && width <= CDib::kMaxDimension && height <= CDib::kMaxDimension;
}

// One stored row of a picture of any depth as blue, green, red bytes, the way GDI reads DIBs:
// up to 8 bits through the colour table, 16 bits as 5-5-5, 32 bits as blue, green, red, unused;
// and grey with alpha, which GDI never sees, as its grey.
void RowTo24(const CDib& src, const std::uint8_t* row, std::uint8_t* out) {
  const int width = src.width();
  const int bpp = src.bitsPerPixel();
  const RGBQUAD* table = src.colorTable();
  const std::uint32_t entries = src.colorTableEntries();
  for (int x = 0; x < width; ++x) {
    std::uint8_t* o = out + 3 * x;
    switch (bpp) {
      case 1:
      case 2:
      case 4:
      case 8: {
        const int bit = x * bpp;
        // Packed pixels start at the high end of the byte. At 4 bits, x = 2 has bit 8 and takes
        // the upper half of row[1] (shift 4); x = 3 has bit 12 and takes the lower half (shift 0).
        const unsigned index = (row[bit / 8] >> (8 - bpp - bit % 8)) & ((1u << bpp) - 1);
        // An index past the table reads as black instead of running beyond the header block.
        const RGBQUAD c = index < entries ? table[index] : RGBQUAD{0, 0, 0, 0};
        o[0] = c.rgbBlue, o[1] = c.rgbGreen, o[2] = c.rgbRed;
        break;
      }
      case 16: {
        if (src.HasGreyAlphaPixels()) {
          o[0] = o[1] = o[2] = row[2 * x];
          break;
        }
        const unsigned v = row[2 * x] | row[2 * x + 1] << 8;
        // Repeats the top three bits at the bottom so that the full range is covered: 31 becomes
        // 248 | 7 = 255, 16 becomes 132 and 0 stays 0.
        const auto five = [](unsigned c) { return static_cast<std::uint8_t>(c << 3 | c >> 2); };
        o[0] = five(v & 31), o[1] = five(v >> 5 & 31), o[2] = five(v >> 10 & 31);
        break;
      }
      case 24:
        std::memcpy(o, row + 3 * x, 3);
        break;
      case 32:
        std::memcpy(o, row + 4 * x, 3);
        break;
      // Create accepts any depth from 1 to 32, so one without a layout here, such as 12, comes out
      // black.
      default:
        o[0] = o[1] = o[2] = 0;
    }
  }
}

}  // namespace

void AlignedFree::operator()(std::uint8_t* p) const {
  ::operator delete[](p, std::align_val_t{kPixelAlignment});
}

AlignedBytes AllocateAligned(std::size_t bytes) {
  return AlignedBytes(static_cast<std::uint8_t*>(::operator new[](bytes, std::align_val_t{kPixelAlignment}, std::nothrow)));
}

// ---- storage ----

CDib::CDib(const CDib& other) { CopyFrom(other); }

// CopyFrom empties an ordinary picture before it reads the source, so assigning a picture to
// itself would lose it.
CDib& CDib::operator=(const CDib& other) {
  if (this != &other) CopyFrom(other);
  return *this;
}

CDib::~CDib() {
  // Not the virtual Destroy: a section's storage is released by its own destructor.
  CDib::Destroy();
}

// Zeroing also leaves the colour table black until someone fills it.
bool CDib::AllocateHeader(std::uint32_t bytes) {
  header_ = AllocateAligned(bytes);
  if (!header_) return false;
  std::memset(header_.get(), 0, bytes);
  headerSize_ = bytes;
  return true;
}

void CDib::ReleaseHeader() {
  header_.reset();
  headerSize_ = 0;
}

// Only ownedPixels_ is freed; pixels_ may point into a section, whose memory belongs to the
// section.
void CDib::ReleasePixels() {
  ownedPixels_.reset();
  pixels_ = nullptr;
  pixelSize_ = 0;
}

// The pointer is borrowed: whoever passes it must keep the memory alive until the pixels are
// released or replaced.
void CDib::AttachPixels(std::uint8_t* pixels, std::uint32_t size) {
  ownedPixels_.reset();
  pixels_ = pixels;
  pixelSize_ = size;
}

// Needs a header block that is already allocated.
void CDib::FillHeader(int width, int height, int bitsPerPixel, std::uint32_t colorsUsed) {
  BITMAPINFOHEADER& h = *header();
  h.biSize = sizeof(BITMAPINFOHEADER);
  h.biWidth = width;
  h.biHeight = height;
  h.biPlanes = 1;
  h.biBitCount = static_cast<std::uint16_t>(bitsPerPixel);
  h.biCompression = BI_RGB;
  h.biSizeImage = DibStride(width, bitsPerPixel) * static_cast<std::uint32_t>(height);
  h.biXPelsPerMeter = 0;
  h.biYPelsPerMeter = 0;
  h.biClrUsed = colorsUsed;
  h.biClrImportant = 0;
}

int CDib::Create(int width, int height, int bitsPerPixel) {
  Destroy();
  if (bitsPerPixel <= 0 || bitsPerPixel > 32) return -1;
  const std::uint32_t entries = TableEntriesFor(bitsPerPixel);
  // The table follows the header in one block: 40 bytes for a 24-bit picture, 40 + 4 x 256 = 1064
  // for an 8-bit one.
  if (!AllocateHeader(sizeof(BITMAPINFOHEADER) + 4 * entries)) return -1;
  FillHeader(width, height, bitsPerPixel, entries);
  if (!SizeAllowed(width, height)) {
    ReleaseHeader();
    return -2;
  }
  // The limit on each side is not enough: 16384 x 16384 at 32 bits would be 1 GiB. At 8 bits the
  // same size is exactly 256 MiB and still passes.
  const std::uint64_t wanted = std::uint64_t{DibStride(width, bitsPerPixel)} * static_cast<std::uint32_t>(height);
  if (wanted > kMaxPixelBytes) {
    ReleaseHeader();
    return -2;
  }
  const auto size = static_cast<std::uint32_t>(wanted);
  // A picture of zero width or height succeeds with pixels_ null, and IsEmpty is then true.
  if (size != 0) {
    ownedPixels_ = AllocateAligned(size);
    if (!ownedPixels_) {
      ReleaseHeader();
      return -2;
    }
    std::memset(ownedPixels_.get(), 0, size);
  }
  pixels_ = ownedPixels_.get();
  pixelSize_ = size;
  return 0;
}

// Clears the file name as well, so a method that rebuilds the picture and wants to keep the name
// must save it first.
void CDib::Destroy() {
  fileName_.clear();
  ReleaseHeader();
  ReleasePixels();
  ddb_.reset();
}

int CDib::CopyFrom(const CDib& source) {
  if (FixedStorage()) {
    if (&source != this) {
      // Only the common area is copied next, so without this the old picture would remain around
      // it.
      if (pixels_) std::memset(pixels_, 0, pixelSize_);
      CopyCommonArea(source);
      fileName_ = source.fileName_;
    }
    return 0;
  }
  // From here on source must be another object, since this picture is now empty.
  Destroy();
  if (source.header_) {
    if (AllocateHeader(source.headerSize_)) std::memcpy(header_.get(), source.header_.get(), source.headerSize_);
  }
  // Pixels are copied only if the header was, or if the source has none.
  if (source.pixels_ && source.pixelSize_ != 0 && (header_ || !source.header_)) {
    ownedPixels_ = AllocateAligned(source.pixelSize_);
    if (ownedPixels_) {
      std::memcpy(ownedPixels_.get(), source.pixels_, source.pixelSize_);
      pixels_ = ownedPixels_.get();
      pixelSize_ = source.pixelSize_;
    }
  }
  // When either allocation failed, the other half is dropped too: a copy has both header and
  // pixels or neither, never pixels that no header describes.
  if ((source.header_ && !header_) || (source.pixels_ && source.pixelSize_ != 0 && !pixels_)) {
    ReleaseHeader();
    ReleasePixels();
  }
  fileName_ = source.fileName_;
  return 0;
}

// Leaves the header alone, so rows line up only when both pictures have the same size and depth.
void CDib::CopyPixelsFrom(const CDib& source) {
  if (!pixels_ || !source.pixels_) return;
  std::memcpy(pixels_, source.pixels_, std::min(pixelSize_, source.pixelSize_));
}

std::string CDib::SetFileName(std::string_view name) {
  fileName_ = name;
  return fileName_;
}

// Derived from the size of the block and not from biClrUsed, so the count cannot exceed the memory
// behind the table: (1064 - 40) / 4 = 256.
std::uint32_t CDib::colorTableEntries() const {
  return headerSize_ > sizeof(BITMAPINFOHEADER) ? (headerSize_ - sizeof(BITMAPINFOHEADER)) / 4 : 0;
}

// Callers test this before they walk rows. Negative heights fail, and the product is taken in 64
// bits so that it cannot wrap.
bool CDib::HasWholeRows() const {
  if (IsEmpty() || width() <= 0 || height() <= 0) return false;
  return static_cast<std::uint64_t>(stride()) * static_cast<std::uint64_t>(height()) <= pixelSize_;
}

// The view borrows the pixels and must not outlive them; any depth other than 24 gives an empty
// view.
platform::PixelView CDib::View() const {
  if (!HasWholeRows() || bitsPerPixel() != 24) return {};
  return {pixels_, width(), height(), static_cast<int>(stride())};
}

// ---- addressing and copies ----

std::uint32_t CDib::PixelOffset(int x, int y) const {
  const std::uint32_t w = static_cast<std::uint32_t>(width());
  const std::uint32_t h = static_cast<std::uint32_t>(height());
  if (w == 0 || h == 0) return 0;
  // Unsigned arithmetic folds both kinds of bad row into one test. For height 480, y = 0 gives
  // 479, the last stored row; y = -1 gives 480 and y = 480 wraps to 4294967295, and both clamp to
  // 479. A negative x wraps the same way and ends in the last column.
  std::uint32_t row = h - static_cast<std::uint32_t>(y) - 1;
  std::uint32_t column = static_cast<std::uint32_t>(x);
  if (row >= h - 1) row = h - 1;
  if (column >= w - 1) column = w - 1;
  // Below 8 bits the pixel size divides to 0, so the offset is just the start of the row. At 640 x
  // 480 x 24, pixel (5, 0) lies at 15 + 1920 x 479 = 919695.
  return static_cast<std::uint32_t>(bitsPerPixel() / 8) * column + stride() * row;
}

int CDib::CopyRectTo(CDib& destination, const CRect& sourceRect) const {
  if (!HasWholeRows() || !destination.HasWholeRows()) return 0;
  if (bitsPerPixel() != 24 || destination.bitsPerPixel() != 24) return -1;
  for (int y = sourceRect.top; y < sourceRect.bottom; ++y) {
    for (int x = sourceRect.left; x < sourceRect.right; ++x) {
      // Both offsets clamp pixel by pixel, so a rectangle reaching outside the source repeats its
      // edge pixels.
      std::memcpy(destination.pixels_ + destination.PixelOffset(x - sourceRect.left, y - sourceRect.top),
                  pixels_ + PixelOffset(x, y), 3);
    }
  }
  return 0;
}

// The result is either this picture or scratch, so scratch must live as long as the reference is
// used. Callers make sure of whole rows first. If the allocation fails, scratch comes back empty,
// which callers notice through HasWholeRows or an empty View.
const CDib& CDib::As24Bit(CDib& scratch) const {
  if (bitsPerPixel() == 24) return *this;
  if (scratch.Create(width(), height(), 24) != 0) return scratch;
  for (int row = 0; row < height(); ++row) {
    // Stored order is kept, bottom row first, but each side steps by its own stride: 5 pixels take
    // 8 bytes at 8 bits and 16 at 24.
    RowTo24(*this, pixels_ + stride() * static_cast<std::uint32_t>(row), scratch.pixels_ + scratch.stride() * static_cast<std::uint32_t>(row));
  }
  return scratch;
}

int CDib::Draw(platform::WindowSurface& dc, int x, int y) const {
  if (!HasWholeRows()) return 0;
  // Declared outside the call because the view passed to Blit may point into it.
  CDib scratch;
  dc.Blit(x, y, width(), height(), As24Bit(scratch).View(), 0, 0);
  return 0;
}

// With a picture 480 high and a rectangle 100 high, the source starts at row 380.
int CDib::DrawToRect(platform::WindowSurface& dc, const CRect& rect) const {
  if (!HasWholeRows()) return 0;
  CDib scratch;
  // The source origin (0, 0) of a bottom-up DIB is its lower-left corner.
  dc.Blit(rect.left, rect.top, rect.Width(), rect.Height(), As24Bit(scratch).View(), 0, height() - rect.Height());
  return 0;
}

int CDib::DrawDib(const CDib& source, int x, int y) {
  if (!HasWholeRows() || bitsPerPixel() != 24) return -1;
  if (!source.HasWholeRows()) return 0;
  CDib scratch;
  const CDib& src = source.As24Bit(scratch);
  if (!src.HasWholeRows()) return 0;
  const int left = std::max(x, 0);
  // Summed in 64 bits so that a large x cannot overflow. With x = -10, a source 50 wide and a
  // target 640 wide, left is 0 and right is 40: 40 pixels are copied, starting at source column
  // 10.
  const int right = std::min<std::int64_t>(std::int64_t{x} + src.width(), width());
  const int top = std::max(y, 0);
  const int bottom = std::min<std::int64_t>(std::int64_t{y} + src.height(), height());
  // Without this a negative width would turn into a huge byte count below. Rows need no such test,
  // as their loop simply does not run.
  if (left >= right) return 0;
  for (int row = top; row < bottom; ++row) {
    std::memcpy(pixels_ + PixelOffset(left, row), src.pixels_ + src.PixelOffset(left - x, row - y),
                3 * static_cast<std::size_t>(right - left));
  }
  return 0;
}

// source must be another picture, because Create discards the present pixels before anything is
// read.
int CDib::CreateScaled(const CDib& source, int width, int height) {
  if (Create(width, height, 24) != 0) return -1;
  // Also keeps a zero width or height away from the divisions below. A source that is not 24-bit
  // leaves the new picture black.
  if (!source.HasWholeRows() || source.bitsPerPixel() != 24 || !HasWholeRows()) return 0;
  const double rx = static_cast<double>(source.width()) / width;
  const double ry = static_cast<double>(source.height()) / height;
  for (int y = 0; y < this->height(); ++y) {
    // Truncation picks the source pixel: scaling 640 columns to 320 gives a ratio of 2, so column
    // 5 reads column 10.
    const int sy = static_cast<int>(y * ry);
    for (int x = 0; x < this->width(); ++x) {
      std::memcpy(pixels_ + PixelOffset(x, y), source.pixels_ + source.PixelOffset(static_cast<int>(x * rx), sy), 3);
    }
  }
  return 0;
}

// Aligns the two pictures at their top-left corners, which in bottom-up storage means counting
// rows back from the last one on each side. Depth pairs other than equal or 8 to 24 copy nothing.
void CDib::CopyCommonArea(const CDib& source) {
  if (!HasWholeRows() || !source.HasWholeRows()) return;
  const int w = std::min(width(), source.width());
  const int h = std::min(height(), source.height());
  const int bpp = bitsPerPixel();
  if (source.bitsPerPixel() == bpp) {
    // A row prefix of whole bytes: an exact copy at any depth.
    const std::size_t bytes = (static_cast<std::size_t>(w) * bpp + 7) / 8;
    for (int y = 0; y < h; ++y) std::memcpy(pixels_ + stride() * (height() - y - 1), source.pixels_ + source.stride() * (source.height() - y - 1), bytes);
    // The copied pixels are indices, so the table has to come along, as far as both blocks have
    // room.
    if (bpp <= 8) std::memcpy(colorTable(), source.colorTable(), 4 * std::min(colorTableEntries(), source.colorTableEntries()));
  } else if (source.bitsPerPixel() == 8 && bpp == 24) {
    const RGBQUAD* table = source.colorTable();
    const std::uint32_t entries = source.colorTableEntries();
    for (int y = 0; y < h; ++y) {
      for (int x = 0; x < w; ++x) {
        const std::uint8_t index = source.pixels_[source.PixelOffset(x, y)];
        const RGBQUAD c = index < entries ? table[index] : RGBQUAD{0, 0, 0, 0};
        std::uint8_t* o = pixels_ + PixelOffset(x, y);
        o[0] = c.rgbBlue, o[1] = c.rgbGreen, o[2] = c.rgbRed;
      }
    }
  }
}

int CDib::CreateConverted(const CDib& source, int width, int height, int bitsPerPixel) {
  // Saved first because Destroy clears it, and source may be this very picture.
  const std::string name = source.fileName_;
  Destroy();
  if (Create(width, height, bitsPerPixel) != 0) return -1;
  // A section's Create does nothing, so its old pixels are still there and have to be cleared
  // here.
  if (pixels_) std::memset(pixels_, 0, pixelSize_);
  if (&source != this) CopyCommonArea(source);
  fileName_ = name;
  return 0;
}

// Both pictures need a header. Create zeroes the resolution fields, which hold the placement, so a
// conversion has to carry them over.
void CDib::KeepPlacementOf(const CDib& source) {
  fileName_ = source.fileName_;
  header()->biXPelsPerMeter = source.header()->biXPelsPerMeter;
  header()->biYPelsPerMeter = source.header()->biYPelsPerMeter;
}

int CDib::CreateAt24Bits(const CDib& source) {
  // CopyFrom would empty the source before reading it, so a picture converting itself works from a
  // copy.
  if (&source == this) {
    const CDib copy(source);
    return CreateAt24Bits(copy);
  }
  if (!source.HasWholeRows()) return -1;
  CDib scratch;
  const CDib& converted = source.As24Bit(scratch);
  if (!converted.HasWholeRows() || CopyFrom(converted) != 0) return -1;
  // A converted scratch picture has no file name and a zero offset, so both are taken from the
  // original source.
  KeepPlacementOf(source);
  return 0;
}

int CDib::CreateAt32Bits(const CDib& source) {
  if (&source == this) {
    const CDib copy(source);
    return CreateAt32Bits(copy);
  }
  if (!source.HasWholeRows()) return -1;
  Destroy();
  if (Create(source.width(), source.height(), 32) != 0 || !HasWholeRows()) return -1;
  // Holds one row of packed 24-bit pixels without padding, reused for each row.
  std::vector<std::uint8_t> bgr(3 * static_cast<std::size_t>(source.width()));
  for (int row = 0; row < height(); ++row) {
    const std::uint8_t* in = source.pixels_ + source.stride() * static_cast<std::uint32_t>(row);
    std::uint8_t* out = pixels_ + stride() * static_cast<std::uint32_t>(row);
    RowTo24(source, in, bgr.data());
    for (int x = 0; x < width(); ++x) {
      std::memcpy(out + 4 * x, bgr.data() + 3 * x, 3);
      // The fourth byte of a 32-bit source is ignored, and its pixels become opaque like the rest.
      out[4 * x + 3] = source.HasGreyAlphaPixels() ? in[2 * x + 1] : 0xFF;
    }
  }
  KeepPlacementOf(source);
  return 0;
}

// ---- the GDI bitmap ----

DeviceBitmap* CDib::CreateDdb() {
  // Dropped first so that a failure below leaves no bitmap showing outdated pixels.
  ddb_.reset();
  if (!HasWholeRows()) return nullptr;
  CDib scratch;
  const CDib& src = As24Bit(scratch);
  if (!src.HasWholeRows()) return nullptr;
  auto ddb = std::make_unique<DeviceBitmap>();
  ddb->width = width();
  ddb->height = height();
  ddb->bits = AllocateAligned(src.stride() * static_cast<std::size_t>(height()));
  if (!ddb->bits) return nullptr;
  // Uses the stride of the 24-bit picture, which can differ from this one's own and is the one
  // DeviceBitmap::View assumes.
  std::memcpy(ddb->bits.get(), src.pixels_, src.stride() * static_cast<std::size_t>(height()));
  ddb_ = std::move(ddb);
  // The picture keeps ownership; the pointer is valid until the next CreateDdb or Destroy.
  return ddb_.get();
}

void CDib::ReadBackDdb() {
  if (!ddb_ || !HasWholeRows() || bitsPerPixel() != 24) return;
  // Equal width at 24 bits means equal stride, so the rows can be copied as one block.
  if (ddb_->width != width() || ddb_->height != height()) return;
  std::memcpy(pixels_, ddb_->bits.get(), stride() * static_cast<std::size_t>(height()));
}

// ---- CDibSection ----

CDibSection::~CDibSection() { DestroySection(); }

int CDibSection::CreateSection(const CRect& rect, int bitsPerPixel, int colours) {
  DestroySection();
  const int w = rect.Width();
  const int h = rect.Height();
  if (bitsPerPixel != 24 || colours < 0 || colours > 256 || w <= 0 || h <= 0 || !SizeAllowed(w, h)) return 0;
  if (!AllocateHeader(sizeof(BITMAPINFOHEADER) + 4 * static_cast<std::uint32_t>(colours))) return 0;
  FillHeader(w, h, bitsPerPixel, static_cast<std::uint32_t>(colours));
  auto section = std::make_unique<DeviceBitmap>();
  section->width = w;
  section->height = h;
  // The checks above cap this at 49152 x 16384 = 805306368 bytes, which fits in 32 bits.
  const std::uint32_t size = DibStride(w, bitsPerPixel) * static_cast<std::uint32_t>(h);
  section->bits = AllocateAligned(size);
  if (!section->bits) {
    ReleaseHeader();
    return 0;
  }
  std::memset(section->bits.get(), 0, size);
  // Moving the section afterwards changes only its owner, so the attached address stays valid.
  AttachPixels(section->bits.get(), size);
  section_ = std::move(section);
  return 1;
}

void CDibSection::DestroySection() {
  // Called by its class name because the section's own Destroy does nothing. It runs before the
  // reset so that pixels_ is null by the time the memory is freed.
  CDib::Destroy();
  section_.reset();
}
