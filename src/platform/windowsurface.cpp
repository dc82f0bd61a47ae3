// The window picture's pixel operations, shared by every backend.
#include "platform/windowsurface.h"

#include <algorithm>
#include <cstring>

namespace platform {

// Keeps the window's picture in one pixel buffer, sized here, that Blit, BlitColumns and
// InvertRect write into. Each of them limits its coordinates before writing, because the row
// arithmetic checks nothing itself. Callers count rows from the top while the buffer stores them
// bottom-up, so window row y starts at (kHeight - 1 - y) * stride. Drawing changes memory only;
// making it visible is left to Present.
WindowSurface::WindowSurface() : pixels_(static_cast<std::size_t>(PixelStride(kWidth)) * kHeight, 0) {}

WindowSurface::~WindowSurface() {
  // pixels_ is still alive here, but the view handed over points into it and dies with the
  // surface, so a handler that needs the picture later must copy it.
  if (finalFrame_) finalFrame_(Pixels());
}

void WindowSurface::Blit(int dx, int dy, int w, int h, const PixelView& src, int sx, int sy) {
  // Clip against the source and the window, moving both origins together.
  if (sx < 0) { dx -= sx; w += sx; sx = 0; }
  if (sy < 0) { dy -= sy; h += sy; sy = 0; }
  // With dx = -10, w = 50 and sx = 0 this gives sx = 10, w = 40 and dx = 0.
  if (dx < 0) { sx -= dx; w += dx; dx = 0; }
  if (dy < 0) { sy -= dy; h += dy; dy = 0; }
  w = std::min({w, src.width - sx, kWidth - dx});
  h = std::min({h, src.height - sy, kHeight - dy});
  // Must come before the copy: a negative w cast to size_t would become a huge length.
  if (w <= 0 || h <= 0 || src.bits == nullptr) return;
  const int stride = PixelStride(kWidth);
  for (int row = 0; row < h; ++row) {
    // Bottom-up rows: top-left row y lives at index height - 1 - y.
    const std::uint8_t* from = src.bits + static_cast<std::size_t>(src.height - 1 - (sy + row)) * src.stride + sx * 3;
    std::uint8_t* to = pixels_.data() + static_cast<std::size_t>(kHeight - 1 - (dy + row)) * stride + dx * 3;
    std::memcpy(to, from, static_cast<std::size_t>(w) * 3);
  }
}

void WindowSurface::BlitColumns(const PixelView& src, int y, int first, int step, int end) {
  end = std::min({end, src.width, kWidth});
  // A step of 0 or less would never reach `end`, so it draws nothing.
  if (src.bits == nullptr || step <= 0 || first < 0 || y < 0 || y >= src.height || y >= kHeight) return;
  const std::uint8_t* from = src.bits + static_cast<std::size_t>(src.height - 1 - y) * src.stride;
  std::uint8_t* to = pixels_.data() + static_cast<std::size_t>(kHeight - 1 - y) * PixelStride(kWidth);
  for (int x = first; x < end; x += step) std::memcpy(to + 3 * x, from + 3 * x, 3);
}

void WindowSurface::InvertRect(int x, int y, int w, int h) {
  const int x0 = std::max(0, x), y0 = std::max(0, y);
  const int x1 = std::min(kWidth, x + w), y1 = std::min(kHeight, y + h);
  const int stride = PixelStride(kWidth);
  for (int row = y0; row < y1; ++row) {
    std::uint8_t* p = pixels_.data() + static_cast<std::size_t>(kHeight - 1 - row) * stride + x0 * 3;
    for (int i = 0; i < (x1 - x0) * 3; ++i) p[i] = static_cast<std::uint8_t>(~p[i]);
  }
}

}  // namespace platform
