// The glyph cache and the blending of glyphs onto the engine's pictures.
#include "platform/textrenderer.h"

#include <algorithm>

#include "platform/cp932.h"

namespace platform {

namespace {

// Lead bytes stop at 0xFC, so (lead - 0x80) * 256 + trail stays below this.
constexpr std::size_t kDoubleByteSlots = (0xFD - 0x80) * 256;

// Adding 127 rounds to nearest: 255 over 0 at alpha 128 gives 32767 / 255 = 128. Alpha 0 and 255
// return the inputs exactly.
inline std::uint8_t Blend(std::uint8_t under, std::uint8_t over, unsigned alpha) {
  return static_cast<std::uint8_t>((under * (255 - alpha) + over * alpha + 127) / 255);
}

}  // namespace

const Glyph& TextRenderer::GlyphOf(std::string_view sjisCharacter) {
  static const Glyph kNone;
  if (sjisCharacter.empty()) return kNone;
  const auto lead = static_cast<unsigned char>(sjisCharacter[0]);
  std::unique_ptr<Glyph>* slot;
  if (cp932::CharacterLength(sjisCharacter) == 2) {
    if (doubleByte_.empty()) doubleByte_.resize(kDoubleByteSlots);
    slot = &doubleByte_[(lead - 0x80u) * 256u + static_cast<unsigned char>(sjisCharacter[1])];
  } else {
    if (singleByte_.empty()) singleByte_.resize(256);
    slot = &singleByte_[lead];
  }
  if (!*slot) *slot = std::make_unique<Glyph>(Rasterise(sjisCharacter.substr(0, cp932::CharacterLength(sjisCharacter))));
  return **slot;
}

void TextRenderer::DrawGlyph(const PixelBuffer& dst, int x, int y, const Glyph& glyph, ColorRef color,
                             const TextRect* clip) {
  if (dst.bits == nullptr || glyph.coverage.empty()) return;
  // Intersects the glyph's box with the picture and the clip; the loops below then need no bounds
  // checks.
  int left = std::max(0, x + glyph.left);
  int top = std::max(0, y + glyph.top);
  int right = std::min(dst.width, x + glyph.left + glyph.width);
  int bottom = std::min(dst.height, y + glyph.top + glyph.height);
  if (clip != nullptr) {
    left = std::max(left, clip->left);
    top = std::max(top, clip->top);
    right = std::min(right, clip->right);
    bottom = std::min(bottom, clip->bottom);
  }
  if (left >= right || top >= bottom) return;

  // ColorRef keeps red in the lowest byte, while pixels are stored blue, green, red.
  const std::uint8_t red = color & 0xFF;
  const std::uint8_t green = (color >> 8) & 0xFF;
  const std::uint8_t blue = (color >> 16) & 0xFF;
  for (int row = top; row < bottom; ++row) {
    // Skips the coverage cut off by clipping: a glyph starting at column -3 is read from its
    // fourth column.
    const std::uint8_t* cover =
        glyph.coverage.data() + static_cast<std::size_t>(row - y - glyph.top) * glyph.width + (left - x - glyph.left);
    std::uint8_t* p = dst.bits + static_cast<std::ptrdiff_t>(dst.height - 1 - row) * dst.stride + left * 3;
    for (int col = left; col < right; ++col, ++cover, p += 3) {
      const unsigned alpha = *cover;
      if (alpha == 0) continue;
      if (alpha == 255) {
        p[0] = blue;
        p[1] = green;
        p[2] = red;
      } else {
        p[0] = Blend(p[0], blue, alpha);
        p[1] = Blend(p[1], green, alpha);
        p[2] = Blend(p[2], red, alpha);
      }
    }
  }
}

int TextRenderer::DrawText(const PixelBuffer& dst, int x, int y, std::string_view sjis, ColorRef color,
                           const TextRect* clip) {
  while (!sjis.empty()) {
    const std::size_t length = cp932::CharacterLength(sjis);
    DrawGlyph(dst, x, y, GlyphOf(sjis), color, clip);
    x += static_cast<int>(length) * metrics_.tmAveCharWidth;
    sjis.remove_prefix(length);
  }
  return x;
}

int TextRenderer::DrawTextShadowed(const PixelBuffer& dst, int x, int y, std::string_view sjis, ColorRef color,
                                   ColorRef shadow, int offset, const TextRect* clip) {
  // All shadows go down before any face, so a character's shadow never covers its neighbour.
  struct Placed {
    const Glyph* glyph;
    int x;
  };
  std::vector<Placed> placed;
  placed.reserve(sjis.size());
  while (!sjis.empty()) {
    const std::size_t length = cp932::CharacterLength(sjis);
    placed.push_back({&GlyphOf(sjis), x});
    x += static_cast<int>(length) * metrics_.tmAveCharWidth;
    sjis.remove_prefix(length);
  }
  for (const Placed& p : placed) DrawGlyph(dst, p.x + offset, y + offset, *p.glyph, shadow, clip);
  for (const Placed& p : placed) DrawGlyph(dst, p.x, y, *p.glyph, color, clip);
  return x;
}

int TextRenderer::DrawTextInBox(const PixelBuffer& dst, const TextRect& box, std::string_view sjis, TextAlign align,
                                ColorRef color, ColorRef background) {
  const int width = TextWidth(sjis);
  const int x = align == TextAlign::Right ? box.right - width : box.left;
  const int y = box.top + (box.bottom - box.top - metrics_.tmHeight) / 2;
  // The opaque background covers the text's cells only, as far as the box lets it.
  const int left = std::max({0, x, box.left});
  const int right = std::min({dst.width, x + width, box.right});
  const int top = std::max({0, y, box.top});
  const int bottom = std::min({dst.height, y + metrics_.tmHeight, box.bottom});
  if (dst.bits != nullptr) {
    for (int row = top; row < bottom; ++row) {
      std::uint8_t* p = dst.bits + static_cast<std::ptrdiff_t>(dst.height - 1 - row) * dst.stride + left * 3;
      for (int col = left; col < right; ++col, p += 3) {
        p[0] = (background >> 16) & 0xFF;
        p[1] = (background >> 8) & 0xFF;
        p[2] = background & 0xFF;
      }
    }
  }
  return DrawText(dst, x, y, sjis, color, &box);
}

// Counts filled slots, including those holding empty glyphs.
std::size_t TextRenderer::cachedGlyphs() const {
  const auto count = [](const std::vector<std::unique_ptr<Glyph>>& v) {
    return static_cast<std::size_t>(std::count_if(v.begin(), v.end(), [](const auto& g) { return g != nullptr; }));
  };
  return count(singleByte_) + count(doubleByte_);
}

}  // namespace platform
