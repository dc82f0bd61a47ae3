// Helpers of the display tests: filled pictures, a window that keeps every frame, PNG streams.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "display/dib.h"
#include "platform/null/nullwindowsurface.h"

namespace display_test {

// A 24-bit picture whose pixel (x, y), top-down, is fill(x, y) as {blue, green, red}.
template <typename Fill>
CDib MakePicture(int width, int height, Fill fill) {
  CDib dib;
  dib.Create(width, height, 24);
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      const std::array<std::uint8_t, 3> c = fill(x, y);
      std::uint8_t* p = dib.pixels() + dib.PixelOffset(x, y);
      p[0] = c[0], p[1] = c[1], p[2] = c[2];
    }
  }
  return dib;
}

CDib Solid(int width, int height, std::uint8_t b, std::uint8_t g, std::uint8_t r);
// The three bytes of pixel (x, y), top-down.
std::array<std::uint8_t, 3> PixelAt(const CDib& dib, int x, int y);
std::array<std::uint8_t, 3> PixelAt(const platform::PixelView& view, int x, int y);

// A headless window that keeps a copy of its pixels at every Present.
class CapturingSurface {
 public:
  CapturingSurface();
  platform::NullWindowSurface& window() { return window_; }
  const std::vector<std::vector<std::uint8_t>>& frames() const { return frames_; }
  platform::PixelView Frame(std::size_t i) const;

 private:
  platform::NullWindowSurface window_;
  std::vector<std::vector<std::uint8_t>> frames_;
};

// ---- PNG chunk streams, for files no encoder would write ----
std::string Chunk(std::string_view type, std::string_view data);
std::string Be32(std::uint32_t v);
std::string Ihdr(std::uint32_t width, std::uint32_t height, int depth, int colorType);
// IDAT of rows given top-down without filter bytes (filter 0 is added).
std::string Idat(const std::vector<std::string>& rows);
inline constexpr std::string_view kPngSignature{"\x89PNG\r\n\x1a\n", 8};
inline constexpr std::string_view kOgfSignatureText{"OrvexGF\x01", 8};
// A 2x2 RGB picture (red, green / blue, white) with extra chunks before IDAT and after it.
std::string SmallRgbStream(std::string_view beforeIdat = "", std::string_view afterIdat = "");

}  // namespace display_test
