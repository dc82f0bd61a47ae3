// The window picture's pixel operations, shared by every backend.
#include "platform/windowsurface.h"

#include <algorithm>
#include <cstring>

namespace platform {

PixelRect PixelRect::Union(const PixelRect& o) const {
  if (empty()) return o;
  if (o.empty()) return *this;
  return {std::min(left, o.left), std::min(top, o.top), std::max(right, o.right), std::max(bottom, o.bottom)};
}

PixelRect PixelRect::Intersection(const PixelRect& o) const {
  const PixelRect r{std::max(left, o.left), std::max(top, o.top), std::min(right, o.right), std::min(bottom, o.bottom)};
  return r.empty() ? PixelRect{} : r;
}

// Keeps the window's picture in one pixel buffer, sized here, that Blit, BlitColumns and
// InvertRect write into. Each of them limits its coordinates before writing, because the row
// arithmetic checks nothing itself. Callers count rows from the top while the buffer stores them
// bottom-up, so window row y starts at (kHeight - 1 - y) * stride. Drawing changes memory only;
// making it visible is left to Present.
WindowSurface::WindowSurface() : pixels_(static_cast<std::size_t>(PixelStride(kWidth)) * kHeight, 0) {}

WindowSurface::~WindowSurface() {
  if (finalFrame_) finalFrame_(WithOverlay());
}

void WindowSurface::Blit(int dx, int dy, int w, int h, const PixelView& src, int sx, int sy) {
  // Clip against the source and the window, moving both origins together.
  if (sx < 0) { dx -= sx; w += sx; sx = 0; }
  if (sy < 0) { dy -= sy; h += sy; sy = 0; }
  if (dx < 0) { sx -= dx; w += dx; dx = 0; }
  if (dy < 0) { sy -= dy; h += dy; dy = 0; }
  w = std::min({w, src.width - sx, kWidth - dx});
  h = std::min({h, src.height - sy, kHeight - dy});
  if (w <= 0 || h <= 0 || src.bits == nullptr) return;
  const int stride = PixelStride(kWidth);
  for (int row = 0; row < h; ++row) {
    // Bottom-up rows: top-left row y lives at index height - 1 - y.
    const std::uint8_t* from = src.bits + static_cast<std::size_t>(src.height - 1 - (sy + row)) * src.stride + sx * 3;
    std::uint8_t* to = pixels_.data() + static_cast<std::size_t>(kHeight - 1 - (dy + row)) * stride + dx * 3;
    std::memcpy(to, from, static_cast<std::size_t>(w) * 3);
  }
  Changed({dx, dy, dx + w, dy + h});
}

void WindowSurface::BlitColumns(const PixelView& src, int y, int first, int step, int end) {
  end = std::min({end, src.width, kWidth});
  if (src.bits == nullptr || step <= 0 || first < 0 || y < 0 || y >= src.height || y >= kHeight) return;
  const std::uint8_t* from = src.bits + static_cast<std::size_t>(src.height - 1 - y) * src.stride;
  std::uint8_t* to = pixels_.data() + static_cast<std::size_t>(kHeight - 1 - y) * PixelStride(kWidth);
  for (int x = first; x < end; x += step) std::memcpy(to + 3 * x, from + 3 * x, 3);
  Changed({first, y, end, y + 1});
}

void WindowSurface::InvertRect(int x, int y, int w, int h) {
  const int x0 = std::max(0, x), y0 = std::max(0, y);
  const int x1 = std::min(kWidth, x + w), y1 = std::min(kHeight, y + h);
  const int stride = PixelStride(kWidth);
  for (int row = y0; row < y1; ++row) {
    std::uint8_t* p = pixels_.data() + static_cast<std::size_t>(kHeight - 1 - row) * stride + x0 * 3;
    for (int i = 0; i < (x1 - x0) * 3; ++i) p[i] = static_cast<std::uint8_t>(~p[i]);
  }
  Changed({x0, y0, x1, y1});
}

void WindowSurface::SetOverlay(Overlay overlay) {
  if (overlay.empty() && overlay_.empty()) return;
  // A picture short of its bytes is none.
  if (!overlay.empty() && overlay.bgra.size() < static_cast<std::size_t>(overlay.width) * overlay.height * 4) overlay = {};
  Changed(OverlayRect());
  overlay_ = std::move(overlay);
  Changed(OverlayRect());
  OverlayChanged();
}

void WindowSurface::LayOverlay(std::uint8_t* rows, std::ptrdiff_t rowStep, int pixelBytes, const PixelRect& area) const {
  const PixelRect covered = area.Intersection(OverlayRect());
  for (int y = covered.top; y < covered.bottom; ++y) {
    const std::uint8_t* from = overlay_.bgra.data() + (static_cast<std::size_t>(y - overlay_.y) * overlay_.width + (covered.left - overlay_.x)) * 4;
    std::uint8_t* to = rows + y * rowStep + covered.left * pixelBytes;
    for (int x = covered.left; x < covered.right; ++x, from += 4, to += pixelBytes) {
      const unsigned keep = 255u - from[3];
      for (int c = 0; c < 3; ++c) to[c] = static_cast<std::uint8_t>(std::min(255u, from[c] + (to[c] * keep + 127u) / 255u));
    }
  }
}

PixelView WindowSurface::WithOverlay() {
  if (overlay_.empty()) return Pixels();
  withOverlay_ = pixels_;
  const int stride = PixelStride(kWidth);
  LayOverlay(withOverlay_.data() + static_cast<std::ptrdiff_t>(kHeight - 1) * stride, -stride, 3, kWhole);
  return {withOverlay_.data(), kWidth, kHeight, stride};
}

}  // namespace platform
