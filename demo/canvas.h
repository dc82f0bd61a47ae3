// A small painter for the demo's generated pictures: soft-edged shapes, gradients, block letters.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

class CDib;

struct Rgb {
  float r = 0, g = 0, b = 0;
};

Rgb Mix(Rgb a, Rgb b, float t);
constexpr Rgb Hex(std::uint32_t v) {
  return {static_cast<float>((v >> 16) & 0xFF), static_cast<float>((v >> 8) & 0xFF), static_cast<float>(v & 0xFF)};
}

// Straight (not premultiplied) colour with coverage, rows top-down.
class Canvas {
 public:
  Canvas(int width, int height);
  int width() const { return width_; }
  int height() const { return height_; }

  // Top to bottom from `top` colour to `bottom` colour over rows y0..y1 (clamped outside).
  void VerticalGradient(Rgb top, Rgb bottom, int y0 = 0, int y1 = -1);
  // Shapes are drawn with `alpha` times their edge coverage, blended over what is there.
  void FillRect(float x0, float y0, float x1, float y1, Rgb c, float alpha = 1, float radius = 0);
  void FillEllipse(float cx, float cy, float rx, float ry, Rgb c, float alpha = 1);
  // A stroke of width `w` from (x0, y0) to (x1, y1) with round ends.
  void Line(float x0, float y0, float x1, float y1, float w, Rgb c, float alpha = 1);
  // An arc of the ellipse around (cx, cy) from angle a0 to a1 (radians, 0 = right, clockwise on screen).
  void Arc(float cx, float cy, float rx, float ry, float a0, float a1, float w, Rgb c, float alpha = 1);
  // A soft glow: alpha falls from `alpha` at the centre to 0 at radius r.
  void Glow(float cx, float cy, float r, Rgb c, float alpha);
  // Capital letters, digits, '-' and blanks in a 5x7 block font, each cell `scale` pixels.
  void Text(std::string_view text, float x, float y, float scale, Rgb c, float alpha = 1);
  static float TextWidth(std::string_view text, float scale);
  // Another canvas laid over this one with its top-left at (x, y), shrunk or grown by `scale`;
  // each pixel takes the average of the source pixels it covers.
  void Draw(const Canvas& source, float x, float y, float scale = 1);

  // 24-bit pictures ignore coverage; 32-bit ones keep it as alpha, with fully clear pixels
  // all zero (the engine's colour key is the top-left pixel).
  void ToDib(CDib& dib, int bitsPerPixel) const;

 private:
  struct Pixel {
    Rgb c;
    float a = 0;
  };
  template <typename Coverage>
  void Paint(float x0, float y0, float x1, float y1, Rgb c, float alpha, Coverage coverage);
  void Blend(int x, int y, Rgb c, float a);

  int width_;
  int height_;
  std::vector<Pixel> pixels_;
};
