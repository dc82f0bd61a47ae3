// Character sprites: a picture made into runs once, then drawn by copying its opaque runs and
// blending its blended ones.
#include "display/scene.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "common/log.h"
#include "display/blendkernels.h"

CSprite::CSprite(const CDib& picture) {
  if (picture.IsEmpty() || !picture.HasWholeRows()) return;
  const int bpp = picture.bitsPerPixel();
  if (bpp != 24 && bpp != 32) {
    // Palette and 16-bit pictures have no three colour bytes per pixel to copy: they are made as
    // 24 bits with their colour key, grey with alpha as 32 bits with its alpha.
    CDib converted;
    const int result = picture.HasGreyAlphaPixels() ? converted.CreateAt32Bits(picture) : converted.CreateAt24Bits(picture);
    if (result == 0) *this = CSprite(converted);
    return;
  }
  width_ = picture.width();
  height_ = picture.height();
  const int bytes = bpp / 8;
  std::uint8_t key[4] = {};
  std::memcpy(key, picture.pixels() + picture.PixelOffset(0, 0), static_cast<std::size_t>(bytes));
  // A blended pixel takes 12 bytes: a huge picture may not find them.
  try {
    rows_.reserve(static_cast<std::size_t>(height_) + 1);
    for (int y = 0; y < height_; ++y) {
      const std::uint8_t* row = picture.pixels() + picture.PixelOffset(0, y);
      bytes == 3 ? AddRow<3>(row, key) : AddRow<4>(row, key);
    }
    rows_.push_back(static_cast<std::uint32_t>(runs_.size()));
  } catch (const std::bad_alloc&) {
    Log("Character picture %s: no memory to draw it\n", picture.GetFileName().c_str());
    *this = CSprite();
  }
}

template <int kBytes>
void CSprite::AddRow(const std::uint8_t* row, const std::uint8_t* key) {
  rows_.push_back(static_cast<std::uint32_t>(runs_.size()));
  std::uint32_t key32 = 0;
  std::memcpy(&key32, key, 4);
  const auto isKey = [&](int x) {
    const std::uint8_t* p = row + kBytes * x;
    if constexpr (kBytes == 3) {
      return p[0] == key[0] && p[1] == key[1] && p[2] == key[2];
    } else {
      std::uint32_t v;
      std::memcpy(&v, p, 4);
      return v == key32;
    }
  };
  const auto blended = [&](int x) { return kBytes == 4 && row[4 * x + 3] != 0xFF; };
  for (int x = 0; x < width_;) {
    if (isKey(x)) {
      ++x;
      continue;
    }
    const int start = x;
    const bool mixed = blended(x);
    while (x < width_ && !isKey(x) && blended(x) == mixed) ++x;
    const std::size_t length = static_cast<std::size_t>(x - start);
    const std::uint8_t* p = row + kBytes * start;
    if (!mixed) {
      runs_.push_back({start, x - start, static_cast<std::uint32_t>(opaque_.size()), false});
      const std::size_t at = opaque_.size();
      opaque_.resize(at + 3 * length);
      std::uint8_t* out = opaque_.data() + at;
      if constexpr (kBytes == 3) {
        std::memcpy(out, p, 3 * length);
      } else {
        // Alpha 255 leaves (s * 255) >> 8, whatever the destination.
        for (std::size_t i = 0; i < length; ++i, p += 4) {
          for (int c = 0; c < 3; ++c) *out++ = static_cast<std::uint8_t>((p[c] * 255) >> 8);
        }
      }
      continue;
    }
    runs_.push_back({start, x - start, static_cast<std::uint32_t>(blended_.size()), true});
    const std::size_t at = blended_.size();
    blended_.resize(at + 6 * length);
    std::uint16_t* share = blended_.data() + at;
    std::uint16_t* weight = share + 3 * length;
    for (std::size_t i = 0; i < length; ++i, p += 4) {
      for (int c = 0; c < 3; ++c) *share++ = static_cast<std::uint16_t>(p[c] * p[3]), *weight++ = static_cast<std::uint16_t>(255 - p[3]);
    }
  }
}

void CSprite::Draw(CDib& destination, int centreX) const { Draw(destination, centreX, BestBlendKernels()); }

void CSprite::Draw(CDib& destination, int centreX, const BlendKernels& kernels) const {
  if (runs_.empty() || destination.bitsPerPixel() != 24 || !destination.HasWholeRows()) return;
  // In 64 bits: a centre read from a save file may lie anywhere in the 32-bit range.
  const std::int64_t left = std::int64_t{centreX} - width_ / 2;
  const int top = destination.height() - height_;
  const auto c0 = static_cast<int>(std::clamp<std::int64_t>(-left, 0, width_));
  const auto c1 = static_cast<int>(std::clamp<std::int64_t>(destination.width() - left, 0, width_));
  const int r0 = std::max(0, -top);
  const int r1 = std::min(height_, destination.height() - top);
  if (c0 >= c1 || r0 >= r1) return;
  // Rows are stored bottom-up; they are drawn from the lowest address up, the order the
  // processor's prefetchers follow best (each row is drawn on its own, so the order changes
  // nothing else).
  for (int y = r1 - 1; y >= r0; --y) {
    std::uint8_t* line = destination.pixels() + destination.PixelOffset(static_cast<int>(left + c0), top + y);
    for (std::uint32_t k = rows_[static_cast<std::size_t>(y)]; k < rows_[static_cast<std::size_t>(y) + 1]; ++k) {
      const Run& run = runs_[k];
      if (run.start >= c1) break;
      const int from = std::max(run.start, c0);
      const int to = std::min(run.start + run.length, c1);
      if (from >= to) continue;
      std::uint8_t* d = line + 3 * static_cast<std::size_t>(from - c0);
      const std::size_t skip = 3 * static_cast<std::size_t>(from - run.start);
      const std::size_t n = 3 * static_cast<std::size_t>(to - from);
      if (run.blended) {
        const std::uint16_t* share = blended_.data() + run.data;
        kernels.over(d, share + skip, share + 3 * static_cast<std::size_t>(run.length) + skip, n);
      } else {
        std::memcpy(d, opaque_.data() + run.data + skip, n);
      }
    }
  }
}
