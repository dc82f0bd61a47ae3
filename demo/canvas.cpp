// The demo painter: signed distances give each shape a one-pixel soft edge.
#include "canvas.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "display/dib.h"

namespace {

float Clamp01(float v) { return std::clamp(v, 0.0f, 1.0f); }

// 5x7 glyphs, one string per row, '#' set.
struct Glyph {
  char c;
  // Each row must hold exactly five characters, because Text reads columns 0 to 4 without checking
  // the length.
  const char* rows[7];
};

constexpr Glyph kGlyphs[] = {
    {'A', {" ### ", "#   #", "#   #", "#####", "#   #", "#   #", "#   #"}},
    {'B', {"#### ", "#   #", "#   #", "#### ", "#   #", "#   #", "#### "}},
    {'C', {" ### ", "#   #", "#    ", "#    ", "#    ", "#   #", " ### "}},
    {'D', {"#### ", "#   #", "#   #", "#   #", "#   #", "#   #", "#### "}},
    {'E', {"#####", "#    ", "#    ", "#### ", "#    ", "#    ", "#####"}},
    {'F', {"#####", "#    ", "#    ", "#### ", "#    ", "#    ", "#    "}},
    {'G', {" ### ", "#   #", "#    ", "# ###", "#   #", "#   #", " ####"}},
    {'H', {"#   #", "#   #", "#   #", "#####", "#   #", "#   #", "#   #"}},
    {'I', {" ### ", "  #  ", "  #  ", "  #  ", "  #  ", "  #  ", " ### "}},
    {'J', {"  ###", "   # ", "   # ", "   # ", "   # ", "#  # ", " ##  "}},
    {'K', {"#   #", "#  # ", "# #  ", "##   ", "# #  ", "#  # ", "#   #"}},
    {'L', {"#    ", "#    ", "#    ", "#    ", "#    ", "#    ", "#####"}},
    {'M', {"#   #", "## ##", "# # #", "# # #", "#   #", "#   #", "#   #"}},
    {'N', {"#   #", "##  #", "# # #", "#  ##", "#   #", "#   #", "#   #"}},
    {'O', {" ### ", "#   #", "#   #", "#   #", "#   #", "#   #", " ### "}},
    {'P', {"#### ", "#   #", "#   #", "#### ", "#    ", "#    ", "#    "}},
    {'Q', {" ### ", "#   #", "#   #", "#   #", "# # #", "#  # ", " ## #"}},
    {'R', {"#### ", "#   #", "#   #", "#### ", "# #  ", "#  # ", "#   #"}},
    {'S', {" ####", "#    ", "#    ", " ### ", "    #", "    #", "#### "}},
    {'T', {"#####", "  #  ", "  #  ", "  #  ", "  #  ", "  #  ", "  #  "}},
    {'U', {"#   #", "#   #", "#   #", "#   #", "#   #", "#   #", " ### "}},
    {'V', {"#   #", "#   #", "#   #", "#   #", "#   #", " # # ", "  #  "}},
    {'W', {"#   #", "#   #", "#   #", "# # #", "# # #", "## ##", "#   #"}},
    {'X', {"#   #", "#   #", " # # ", "  #  ", " # # ", "#   #", "#   #"}},
    {'Y', {"#   #", "#   #", " # # ", "  #  ", "  #  ", "  #  ", "  #  "}},
    {'Z', {"#####", "    #", "   # ", "  #  ", " #   ", "#    ", "#####"}},
    {'0', {" ### ", "#   #", "#  ##", "# # #", "##  #", "#   #", " ### "}},
    {'1', {"  #  ", " ##  ", "  #  ", "  #  ", "  #  ", "  #  ", " ### "}},
    {'2', {" ### ", "#   #", "    #", "   # ", "  #  ", " #   ", "#####"}},
    {'3', {"#####", "   # ", "  #  ", "   # ", "    #", "#   #", " ### "}},
    {'4', {"   # ", "  ## ", " # # ", "#  # ", "#####", "   # ", "   # "}},
    {'5', {"#####", "#    ", "#### ", "    #", "    #", "#   #", " ### "}},
    {'6', {"  ## ", " #   ", "#    ", "#### ", "#   #", "#   #", " ### "}},
    {'7', {"#####", "    #", "   # ", "  #  ", " #   ", " #   ", " #   "}},
    {'8', {" ### ", "#   #", "#   #", " ### ", "#   #", "#   #", " ### "}},
    {'9', {" ### ", "#   #", "#   #", " ####", "    #", "   # ", " ##  "}},
    {'-', {"     ", "     ", "     ", "#####", "     ", "     ", "     "}},
};

// Returns null for a character without a glyph, such as a blank; Text then draws nothing but still
// advances.
const Glyph* FindGlyph(char c) {
  for (const Glyph& g : kGlyphs) {
    if (g.c == c) return &g;
  }
  return nullptr;
}

}  // namespace

// t is not clamped here: 0 gives a, 1 gives b, and values outside that range extrapolate.
Rgb Mix(Rgb a, Rgb b, float t) { return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t}; }

// Widening before the multiplication computes the pixel count in size_t. Every pixel starts with
// zero coverage.
Canvas::Canvas(int width, int height)
    : width_(width), height_(height), pixels_(static_cast<std::size_t>(width) * height) {}

void Canvas::Blend(int x, int y, Rgb c, float a) {
  if (x < 0 || y < 0 || x >= width_ || y >= height_ || a <= 0) return;
  Pixel& p = pixels_[static_cast<std::size_t>(y) * width_ + x];
  // Combined coverage: 0.5 over 0.5 gives 0.75. The new colour then weighs 0.5 / 0.75 = 2/3 and
  // the old 0.25 / 0.75 = 1/3, so the weights always add up to 1. Over an opaque pixel, out stays
  // 1.
  const float out = a + p.a * (1 - a);
  if (out <= 0) return;
  // "Over" with straight colours: weight the old colour by what still shows through.
  const float keep = p.a * (1 - a) / out;
  p.c = {c.r * (a / out) + p.c.r * keep, c.g * (a / out) + p.c.g * keep, c.b * (a / out) + p.c.b * keep};
  p.a = out;
}

// Shared loop behind the shapes: coverage receives a pixel centre and returns 0 to 1. The box only
// limits which pixels are visited; the callback decides the outline.
template <typename Coverage>
void Canvas::Paint(float x0, float y0, float x1, float y1, Rgb c, float alpha, Coverage coverage) {
  // The extra pixel on each side leaves room for the soft edge, which reaches outside the outline.
  // Clipping to the canvas leaves the loops empty for a shape wholly outside it.
  const int xa = std::max(0, static_cast<int>(std::floor(x0)) - 1);
  const int ya = std::max(0, static_cast<int>(std::floor(y0)) - 1);
  const int xb = std::min(width_ - 1, static_cast<int>(std::ceil(x1)) + 1);
  const int yb = std::min(height_ - 1, static_cast<int>(std::ceil(y1)) + 1);
  for (int y = ya; y <= yb; ++y) {
    // Sampling at centres keeps whole-number edges crisp: for a square-cornered rectangle starting
    // at x = 2, pixel 2 is sampled at 2.5 and fully covered, pixel 1 at 1.5 and not at all.
    for (int x = xa; x <= xb; ++x) Blend(x, y, c, alpha * coverage(x + 0.5f, y + 0.5f));
  }
}

// Overwrites every pixel as opaque instead of blending, so anything painted earlier is lost; call
// it before drawing shapes.
void Canvas::VerticalGradient(Rgb top, Rgb bottom, int y0, int y1) {
  if (y1 < 0) y1 = height_ - 1;
  for (int y = 0; y < height_; ++y) {
    // With y0 = 100 and y1 = 300, row 200 gets t = 0.5. When y1 is not below y0 on screen, the
    // division is skipped and the whole canvas takes the top colour.
    const float t = y1 > y0 ? Clamp01(static_cast<float>(y - y0) / static_cast<float>(y1 - y0)) : 0;
    for (int x = 0; x < width_; ++x) pixels_[static_cast<std::size_t>(y) * width_ + x] = {Mix(top, bottom, t), 1};
  }
}

void Canvas::FillRect(float x0, float y0, float x1, float y1, Rgb c, float alpha, float radius) {
  const float cx = (x0 + x1) / 2, cy = (y0 + y1) / 2;
  // Half extents of the box shrunk by the radius; taking the radius off the distance again below
  // grows it back with round corners. A radius over half the shorter side would turn one of them
  // negative.
  const float hx = (x1 - x0) / 2 - radius, hy = (y1 - y0) / 2 - radius;
  Paint(x0, y0, x1, y1, c, alpha, [&](float x, float y) {
    const float qx = std::fabs(x - cx) - hx, qy = std::fabs(y - cy) - hy;
    const float outside = std::hypot(std::max(qx, 0.0f), std::max(qy, 0.0f));
    // The min term supplies the negative distance inside the box. Without it, a rectangle of
    // radius 0 would have d = 0 throughout its interior and be painted at half coverage.
    const float d = outside + std::min(std::max(qx, qy), 0.0f) - radius;
    // d is negative inside: -0.5 or less is full coverage, 0 on the outline is half, 0.5 or more
    // is none.
    return Clamp01(0.5f - d);
  });
}

void Canvas::FillEllipse(float cx, float cy, float rx, float ry, Rgb c, float alpha) {
  Paint(cx - rx, cy - ry, cx + rx, cy + ry, c, alpha, [&](float x, float y) {
    const float nx = (x - cx) / rx, ny = (y - cy) / ry;
    // k is 1 on the outline. With radii 40 and 20, a point 41 to the right has k = 1.025 and d =
    // 0.5 although it lies a whole pixel out, so the edge is softer along the long axis. Both
    // radii are divisors and must not be zero.
    const float k = std::sqrt(nx * nx + ny * ny);
    // Distance in pixels, near enough for soft edges of gentle ellipses.
    const float d = (k - 1) * std::min(rx, ry);
    return Clamp01(0.5f - d);
  });
}

void Canvas::Line(float x0, float y0, float x1, float y1, float w, Rgb c, float alpha) {
  const float dx = x1 - x0, dy = y1 - y0;
  // The lower bound avoids 0 / 0 when both ends coincide; t is then 0 and the stroke becomes a dot
  // of diameter w.
  const float len2 = std::max(dx * dx + dy * dy, 1e-6f);
  Paint(std::min(x0, x1) - w, std::min(y0, y1) - w, std::max(x0, x1) + w, std::max(y0, y1) + w, c, alpha,
        [&](float x, float y) {
          // Position of the nearest point on the segment. Clamping to the ends is what makes the
          // caps round.
          const float t = std::clamp(((x - x0) * dx + (y - y0) * dy) / len2, 0.0f, 1.0f);
          const float d = std::hypot(x - (x0 + t * dx), y - (y0 + t * dy)) - w / 2;
          return Clamp01(0.5f - d);
        });
}

void Canvas::Arc(float cx, float cy, float rx, float ry, float a0, float a1, float w, Rgb c, float alpha) {
  constexpr int kSegments = 24;
  float px = cx + rx * std::cos(a0), py = cy + ry * std::sin(a0);
  for (int i = 1; i <= kSegments; ++i) {
    // Computed from a0 each time, so rounding does not build up over the segments. With unequal
    // radii this is the ellipse's parameter, not the true angle seen from the centre.
    const float a = a0 + (a1 - a0) * static_cast<float>(i) / kSegments;
    const float nx = cx + rx * std::cos(a), ny = cy + ry * std::sin(a);
    // Round joints overlap, so a stroke below full alpha darkens at its joints.
    Line(px, py, nx, ny, w, c, alpha);
    px = nx;
    py = ny;
  }
}

void Canvas::Glow(float cx, float cy, float r, Rgb c, float alpha) {
  Paint(cx - r, cy - r, cx + r, cy + r, c, alpha, [&](float x, float y) {
    // Squaring makes the falloff steep near the centre and gentle at the rim: halfway out, a
    // quarter of alpha remains.
    const float t = Clamp01(1 - std::hypot(x - cx, y - cy) / r);
    return t * t;
  });
}

float Canvas::TextWidth(std::string_view text, float scale) {
  // Five cells and a gap per character, less the last gap: two characters at scale 2 are 22 pixels
  // wide. Empty text needs its own case, or the width would be negative.
  return text.empty() ? 0 : (static_cast<float>(text.size()) * 6 - 1) * scale;
}

void Canvas::Text(std::string_view text, float x, float y, float scale, Rgb c, float alpha) {
  for (char ch : text) {
    if (const Glyph* g = FindGlyph(ch)) {
      for (int row = 0; row < 7; ++row) {
        for (int col = 0; col < 5; ++col) {
          if (g->rows[row][col] != '#') continue;
          const float px = x + static_cast<float>(col) * scale, py = y + static_cast<float>(row) * scale;
          // Cells are separate rectangles, so they join without seams when position and scale are
          // whole numbers; at fractional edges two partial coverages blend to less than full.
          FillRect(px, py, px + scale, py + scale, c, alpha);
        }
      }
    }
    x += 6 * scale;
  }
}

void Canvas::Draw(const Canvas& source, float x, float y, float scale) {
  const int x0 = std::max(0, static_cast<int>(std::floor(x))), y0 = std::max(0, static_cast<int>(std::floor(y)));
  const int x1 = std::min(width_, static_cast<int>(std::ceil(x + source.width_ * scale)));
  const int y1 = std::min(height_, static_cast<int>(std::ceil(y + source.height_ * scale)));
  for (int dy = y0; dy < y1; ++dy) {
    // The source rows and columns under this pixel; at least one, so enlarging repeats pixels.
    const int sy0 = std::clamp(static_cast<int>((dy - y) / scale), 0, source.height_ - 1);
    const int sy1 = std::clamp(static_cast<int>(std::ceil((dy + 1 - y) / scale)), sy0 + 1, source.height_);
    for (int dx = x0; dx < x1; ++dx) {
      const int sx0 = std::clamp(static_cast<int>((dx - x) / scale), 0, source.width_ - 1);
      const int sx1 = std::clamp(static_cast<int>(std::ceil((dx + 1 - x) / scale)), sx0 + 1, source.width_);
      Rgb sum;
      float coverage = 0;
      for (int sy = sy0; sy < sy1; ++sy) {
        for (int sx = sx0; sx < sx1; ++sx) {
          const Pixel& p = source.pixels_[static_cast<std::size_t>(sy) * source.width_ + sx];
          sum = {sum.r + p.c.r * p.a, sum.g + p.c.g * p.a, sum.b + p.c.b * p.a};
          coverage += p.a;
        }
      }
      if (coverage <= 0) continue;
      Blend(dx, dy, {sum.r / coverage, sum.g / coverage, sum.b / coverage},
            coverage / static_cast<float>((sy1 - sy0) * (sx1 - sx0)));
    }
  }
}

void Canvas::ToDib(CDib& dib, int bitsPerPixel) const {
  dib.Create(width_, height_, bitsPerPixel);
  const int bytes = bitsPerPixel / 8;
  for (int y = 0; y < height_; ++y) {
    // Engine pictures are stored bottom-up, blue first.
    std::uint8_t* row = dib.pixels() + static_cast<std::size_t>(height_ - 1 - y) * dib.stride();
    for (int x = 0; x < width_; ++x) {
      const Pixel& p = pixels_[static_cast<std::size_t>(y) * width_ + x];
      std::uint8_t* out = row + static_cast<std::size_t>(x) * bytes;
      const auto byte = [](float v) { return static_cast<std::uint8_t>(std::lround(std::clamp(v, 0.0f, 255.0f))); };
      // Tested after rounding, so coverage below half a step of 255 also counts as clear and its
      // leftover colour is zeroed in 32-bit output.
      const std::uint8_t a = byte(p.a * 255);
      if (bytes == 4 && a == 0) {
        std::memset(out, 0, 4);
        continue;
      }
      // Colour is written without multiplying by coverage: a half-covered white pixel on an empty
      // canvas becomes full white in 24-bit output.
      out[0] = byte(p.c.b);
      out[1] = byte(p.c.g);
      out[2] = byte(p.c.r);
      if (bytes == 4) out[3] = a;
    }
  }
}
