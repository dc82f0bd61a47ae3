// The display font: Shift-JIS text drawn anti-aliased into the engine's 24-bit pictures.
//
// The message window was laid out for a 12-by-25 fixed-pitch Japanese font: every byte of a
// character advances the pen by 12 pixels (a full-width character 24) and a line is 25 high, so
// text lands on the same pixel columns whatever font a system supplies. Glyph coverage is blended
// onto the pixels already there (transparent background), and each character is rasterised once
// and then served from a cache, so a text tick costs one small blend.
//
// A renderer is used from one thread (the UI thread) at a time.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

// A writable picture in the engine's layout: 24-bit BGR, rows bottom-up, `stride` bytes apart.
struct PixelBuffer {
  std::uint8_t* bits = nullptr;
  int width = 0;
  int height = 0;
  int stride = 0;
};

// Rectangle in top-left picture coordinates; right and bottom are exclusive.
struct TextRect {
  int left = 0;
  int top = 0;
  int right = 0;
  int bottom = 0;
};

// Colours as the text colour of the original drawing code: 0x00BBGGRR.
using ColorRef = std::uint32_t;
constexpr ColorRef Rgb(std::uint8_t r, std::uint8_t g, std::uint8_t b) {
  return ColorRef{r} | (ColorRef{g} << 8) | (ColorRef{b} << 16);
}

// The cell a renderer draws in and its weight; the defaults are the message font's.
struct FontShape {
  int cellHeight = 25;  // line height
  int halfWidth = 12;   // pen step per byte
  int weight = 500;     // 400 regular, 700 bold; a face lighter than asked for is emboldened
};

// Where a line of text sits across its box.
enum class TextAlign { Left, Right };

struct TextMetrics {
  int tmHeight = 25;        // line height
  int tmAveCharWidth = 12;  // pen step per byte of a character
  int tmAscent = 0;         // baseline below the top of a line
  int tmDescent = 0;
};

// One rasterised character: 8-bit coverage, placed relative to the top-left of its cell.
struct Glyph {
  int left = 0;  // first column of the bitmap right of the pen
  int top = 0;   // first row of the bitmap below the top of the line
  int width = 0;
  int height = 0;
  std::vector<std::uint8_t> coverage;  // width * height, rows top-down, 0 transparent .. 255 solid
};

class TextRenderer {
 public:
  static constexpr int kCellHeight = FontShape{}.cellHeight;
  static constexpr int kHalfWidth = FontShape{}.halfWidth;

  // Opens `sjisFaceName` (such as "ＭＳ ゴシック"), or when no installed font has that family
  // (or the name is empty) the system's Japanese monospace gothic, scaled to `shape`. Null when
  // neither exists; `error`, when given, then says why.
  static std::unique_ptr<TextRenderer> Create(std::string_view sjisFaceName, std::string* error = nullptr,
                                              const FontShape& shape = FontShape{});
  ~TextRenderer();
  TextRenderer(const TextRenderer&) = delete;
  TextRenderer& operator=(const TextRenderer&) = delete;

  const TextMetrics& metrics() const { return metrics_; }
  // The family that was opened (UTF-8) and whether it stands in for the requested face.
  const std::string& familyName() const { return family_; }
  const std::string& fontFile() const { return file_; }
  bool isFallback() const { return fallback_; }

  // The pen advance of a text: bytes x tmAveCharWidth wide, one line high.
  int TextWidth(std::string_view sjis) const { return static_cast<int>(sjis.size()) * metrics_.tmAveCharWidth; }

  // The glyph of the character at the start of `sjis` (one byte, or two after a lead byte);
  // served from the cache after the first use. Characters the font lacks have an empty glyph.
  const Glyph& GlyphOf(std::string_view sjisCharacter);
  // Blends a glyph in `color` onto dst with its cell's top-left at (x, y), clipped to the
  // picture and to `clip` when given.
  static void DrawGlyph(const PixelBuffer& dst, int x, int y, const Glyph& glyph, ColorRef color,
                        const TextRect* clip = nullptr);

  // Draws a line of text with its top-left at (x, y), each character at its fixed pen step.
  // Returns the pen x after the text. Line breaks are the caller's: '\n' and other control bytes
  // draw nothing and advance like any byte.
  int DrawText(const PixelBuffer& dst, int x, int y, std::string_view sjis, ColorRef color,
               const TextRect* clip = nullptr);
  // The same text drawn first in `shadow` at (x + offset, y + offset), then in `color` at (x, y):
  // the message window's drop shadow, from one glyph look-up per character.
  int DrawTextShadowed(const PixelBuffer& dst, int x, int y, std::string_view sjis, ColorRef color,
                       ColorRef shadow, int offset = 2, const TextRect* clip = nullptr);

  // One line in `box`, vertically centred and aligned across it, on `background` over the cells
  // of its characters, all clipped to the box: the system screens' list texts. Returns the pen x
  // after the text.
  int DrawTextInBox(const PixelBuffer& dst, const TextRect& box, std::string_view sjis, TextAlign align,
                    ColorRef color, ColorRef background);

  std::size_t cachedGlyphs() const;

 private:
  struct Faces;  // FreeType library and faces: the requested one, then the gothic for what it lacks
  TextRenderer(std::unique_ptr<Faces> faces, const FontShape& shape);
  Glyph Rasterise(std::string_view sjisCharacter);

  std::unique_ptr<Faces> faces_;
  TextMetrics metrics_;
  std::string family_;
  std::string file_;
  bool fallback_ = false;
  std::vector<std::unique_ptr<Glyph>> singleByte_;  // by byte value
  std::vector<std::unique_ptr<Glyph>> doubleByte_;  // by (lead - 0x80) * 256 + trail
};

}  // namespace platform
