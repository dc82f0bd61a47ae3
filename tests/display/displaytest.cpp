// Helpers of the display tests.
#include "displaytest.h"

#include <zlib.h>

namespace display_test {

CDib Solid(int width, int height, std::uint8_t b, std::uint8_t g, std::uint8_t r) {
  return MakePicture(width, height, [&](int, int) { return std::array<std::uint8_t, 3>{b, g, r}; });
}

// PixelOffset clamps, so a position outside the picture reads an edge pixel. Three bytes are read,
// so the picture must have 24 or 32 bits.
std::array<std::uint8_t, 3> PixelAt(const CDib& dib, int x, int y) {
  const std::uint8_t* p = dib.pixels() + dib.PixelOffset(x, y);
  return {p[0], p[1], p[2]};
}

std::array<std::uint8_t, 3> PixelAt(const platform::PixelView& view, int x, int y) {
  // Rows are stored bottom up, so y = 0 is the last one. Nothing is clamped here: x and y must lie
  // inside the view.
  const std::uint8_t* p = view.bits + static_cast<std::size_t>(view.height - 1 - y) * view.stride + 3 * x;
  return {p[0], p[1], p[2]};
}

CapturingSurface::CapturingSurface() {
  // The hook holds this object's address, so the object must stay in place while the window can
  // still present.
  window_.SetPresentHook([this] {
    const platform::PixelView v = window_.Pixels();
    // Copies the whole frame, because the window's own pixels change with later drawing.
    frames_.emplace_back(v.bits, v.bits + static_cast<std::size_t>(v.stride) * v.height);
  });
}

// The view points into the stored frame, so it must not outlive this object, and i must be below
// the number of frames captured.
platform::PixelView CapturingSurface::Frame(std::size_t i) const {
  return {frames_[i].data(), platform::WindowSurface::kWidth, platform::WindowSurface::kHeight,
          platform::PixelStride(platform::WindowSurface::kWidth)};
}

// Highest byte first: 0x01020304 becomes the bytes 1, 2, 3, 4.
std::string Be32(std::uint32_t v) {
  return {static_cast<char>(v >> 24), static_cast<char>(v >> 16), static_cast<char>(v >> 8), static_cast<char>(v)};
}

// The length counts the data alone, while the checksum covers type and data.
std::string Chunk(std::string_view type, std::string_view data) {
  std::string body = std::string(type) + std::string(data);
  const auto crc = static_cast<std::uint32_t>(crc32(0, reinterpret_cast<const Bytef*>(body.data()), static_cast<uInt>(body.size())));
  return Be32(static_cast<std::uint32_t>(data.size())) + body + Be32(crc);
}

std::string Ihdr(std::uint32_t width, std::uint32_t height, int depth, int colorType) {
  // The last three bytes are compression, filter and interlace method. The braces build a string
  // from single characters, so zero bytes are kept.
  return Chunk("IHDR", Be32(width) + Be32(height) + std::string{static_cast<char>(depth), static_cast<char>(colorType), 0, 0, 0});
}

std::string Idat(const std::vector<std::string>& rows) {
  std::string raw;
  // Each row is preceded by filter type 0, meaning its bytes are stored unfiltered.
  for (const std::string& row : rows) raw += '\0' + row;
  // compressBound gives the worst case; compress then sets size to the length used, and the string
  // is cut to it.
  uLongf size = compressBound(static_cast<uLong>(raw.size()));
  std::string packed(size, '\0');
  compress(reinterpret_cast<Bytef*>(packed.data()), &size, reinterpret_cast<const Bytef*>(raw.data()), static_cast<uLong>(raw.size()));
  packed.resize(size);
  return Chunk("IDAT", packed);
}

std::string SmallRgbStream(std::string_view beforeIdat, std::string_view afterIdat) {
  // The explicit length 6 is needed because the rows contain zero bytes. In RGB order they are red
  // and green, then blue and white.
  const std::vector<std::string> rows = {std::string("\xff\x00\x00\x00\xff\x00", 6), std::string("\x00\x00\xff\xff\xff\xff", 6)};
  return Ihdr(2, 2, 8, 2) + std::string(beforeIdat) + Idat(rows) + std::string(afterIdat) + Chunk("IEND", "");
}

}  // namespace display_test
