// The display font on the real FreeType and the installed gothic: placement, blending, cache, lookup.
#include "platform/textrenderer.h"

#include <gtest/gtest.h>

#include "common/utilities.h"

#include <algorithm>
#include <cstdint>
#include <vector>

namespace platform {
namespace {

// Shift-JIS texts.
const std::string kA = "\x82\xa0";                       // あ
const std::string kAIU = "\x82\xa0\x82\xa2\x82\xa4";     // あいう
const std::string kKanji = "\x8a\xbf\x8e\x9a";           // 漢字
const std::string kIpaGothic = "IPA\x83\x53\x83\x56\x83\x62\x83\x4e";  // IPAゴシック
const std::string kMsGothic = "\x82\x6c\x82\x72 \x83\x53\x83\x56\x83\x62\x83\x4e";  // ＭＳ ゴシック

// A 640x480 picture in the engine's layout, filled with one colour.
struct Picture {
  Picture(int w = 640, int h = 480, std::uint8_t r = 0, std::uint8_t g = 0, std::uint8_t b = 0)
      : width(w), height(h), stride((w * 3 + 3) & ~3), bits(static_cast<std::size_t>(stride) * h) {
    for (int y = 0; y < h; ++y) {
      for (int x = 0; x < w; ++x) Set(x, y, r, g, b);
    }
  }
  PixelBuffer buffer() { return {bits.data(), width, height, stride}; }
  // Top-left coordinates; bytes are blue, green, red.
  std::uint8_t* At(int x, int y) { return bits.data() + static_cast<std::ptrdiff_t>(height - 1 - y) * stride + x * 3; }
  void Set(int x, int y, std::uint8_t r, std::uint8_t g, std::uint8_t b) {
    std::uint8_t* p = At(x, y);
    p[0] = b;
    p[1] = g;
    p[2] = r;
  }
  // Columns and rows of the pixels that differ from `background` (red byte), or an empty box.
  struct Box {
    int left = 1 << 20, top = 1 << 20, right = -1, bottom = -1;
    bool empty() const { return right < 0; }
  };
  Box Ink(std::uint8_t background = 0) {
    Box box;
    for (int y = 0; y < height; ++y) {
      for (int x = 0; x < width; ++x) {
        if (At(x, y)[2] == background) continue;
        box.left = std::min(box.left, x);
        box.top = std::min(box.top, y);
        box.right = std::max(box.right, x + 1);
        box.bottom = std::max(box.bottom, y + 1);
      }
    }
    return box;
  }

  int width, height, stride;
  std::vector<std::uint8_t> bits;
};

class TextRendererTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string error;
    renderer_ = TextRenderer::Create("IPAGothic", &error);
    if (!renderer_) GTEST_SKIP() << "no Japanese gothic installed (fonts-ipafont-gothic): " << error;
  }
  std::unique_ptr<TextRenderer> renderer_;
};

TEST_F(TextRendererTest, MetricsAreTheMessageFontCell) {
  const TextMetrics& m = renderer_->metrics();
  EXPECT_EQ(m.tmHeight, 25);
  EXPECT_EQ(m.tmAveCharWidth, 12);
  EXPECT_EQ(m.tmAscent + m.tmDescent, 25);
  EXPECT_GT(m.tmAscent, 15);
  EXPECT_EQ(renderer_->TextWidth(kAIU), 72);
  EXPECT_EQ(renderer_->TextWidth("AB"), 24);
  platform::TextRect rect;
  EXPECT_EQ(MeasureTextHeight(*renderer_, kAIU, &rect), 25);
  EXPECT_EQ(rect.right, 72);
  EXPECT_EQ(rect.bottom, 25);
}

// Every character of a narration line lands on its own 24-pixel column, x = 20 + 24k, and its ink
// stays inside its cell; half-width characters take 12.
TEST_F(TextRendererTest, CharactersSitOnTheFixedPenSteps) {
  const std::string line = kAIU + "A1" + kKanji;
  Picture together;
  EXPECT_EQ(renderer_->DrawText(together.buffer(), 20, 310, line, Rgb(255, 255, 255)), 20 + 24 * 5 + 12 * 2);

  Picture apart;
  const int steps[] = {20, 44, 68, 92, 104, 116, 140};
  const std::string chars[] = {kAIU.substr(0, 2), kAIU.substr(2, 2), kAIU.substr(4, 2), "A", "1",
                               kKanji.substr(0, 2), kKanji.substr(2, 2)};
  for (int k = 0; k < 7; ++k) {
    Picture alone;
    renderer_->DrawText(alone.buffer(), steps[k], 310, chars[k], Rgb(255, 255, 255));
    renderer_->DrawText(apart.buffer(), steps[k], 310, chars[k], Rgb(255, 255, 255));
    const Picture::Box ink = alone.Ink();
    ASSERT_FALSE(ink.empty()) << "character " << k;
    const int cell = k == 3 || k == 4 ? 12 : 24;
    EXPECT_GE(ink.left, steps[k]) << "character " << k;
    EXPECT_LE(ink.right, steps[k] + cell) << "character " << k;
    EXPECT_GE(ink.top, 310) << "character " << k;
    EXPECT_LE(ink.bottom, 310 + 25) << "character " << k;
  }
  EXPECT_EQ(together.bits, apart.bits);
}

// The next line, 25 lower, repeats the same pixels exactly.
TEST_F(TextRendererTest, LinesAreTwentyFiveHigh) {
  Picture first, second;
  renderer_->DrawText(first.buffer(), 20, 310, kA, Rgb(255, 255, 255));
  renderer_->DrawText(second.buffer(), 20, 335, kA, Rgb(255, 255, 255));
  for (int y = 310; y < 335; ++y) {
    for (int x = 20; x < 44; ++x) ASSERT_EQ(first.At(x, y)[2], second.At(x, y + 25)[2]) << x << "," << y;
  }
}

// Edges are anti-aliased, and each channel lies between the background and the text colour,
// reaching the colour exactly where the glyph is solid: text reads right on a darkened window.
TEST_F(TextRendererTest, BlendsColourOntoTheBackground) {
  const std::uint8_t bg[3] = {10, 20, 30};  // red, green, blue
  const std::uint8_t fg[3] = {200, 100, 50};
  Picture picture(640, 480, bg[0], bg[1], bg[2]);
  renderer_->DrawText(picture.buffer(), 100, 100, kKanji, Rgb(fg[0], fg[1], fg[2]));

  int solid = 0, partial = 0;
  for (int y = 95; y < 135; ++y) {
    for (int x = 95; x < 160; ++x) {
      const std::uint8_t* p = picture.At(x, y);
      const std::uint8_t rgb[3] = {p[2], p[1], p[0]};
      for (int c = 0; c < 3; ++c) {
        ASSERT_GE(rgb[c], std::min(bg[c], fg[c])) << x << "," << y;
        ASSERT_LE(rgb[c], std::max(bg[c], fg[c])) << x << "," << y;
      }
      if (rgb[0] == fg[0] && rgb[1] == fg[1] && rgb[2] == fg[2]) ++solid;
      else if (rgb[0] != bg[0]) ++partial;
    }
  }
  EXPECT_GT(solid, 20);
  EXPECT_GT(partial, 20);
  EXPECT_TRUE(picture.Ink(bg[0]).left >= 100 && picture.Ink(bg[0]).right <= 148);
}

// The drop shadow lies under the face: black at +2, +2, with the white face drawn over it.
TEST_F(TextRendererTest, ShadowGoesUnderTheFace) {
  Picture shadowed(640, 480, 128, 128, 128), byHand(640, 480, 128, 128, 128);
  const std::string text = kMsGothic.substr(0, 4) + kKanji;
  EXPECT_EQ(renderer_->DrawTextShadowed(shadowed.buffer(), 20, 310, text, Rgb(255, 255, 255), Rgb(0, 0, 0)), 20 + 96);
  renderer_->DrawText(byHand.buffer(), 22, 312, text, Rgb(0, 0, 0));
  renderer_->DrawText(byHand.buffer(), 20, 310, text, Rgb(255, 255, 255));
  EXPECT_EQ(shadowed.bits, byHand.bits);
}

// A glyph from the cache draws the same pixels as one rasterised fresh, and each character is
// rasterised once.
TEST_F(TextRendererTest, CachedGlyphsMatchFreshOnes) {
  Picture warm, fresh;
  renderer_->DrawText(warm.buffer(), 0, 0, kAIU + kAIU, Rgb(255, 255, 255));
  EXPECT_EQ(renderer_->cachedGlyphs(), 3u);
  const Glyph* cached = &renderer_->GlyphOf(kA);
  EXPECT_EQ(cached, &renderer_->GlyphOf(kA));
  std::fill(warm.bits.begin(), warm.bits.end(), 0);
  renderer_->DrawText(warm.buffer(), 50, 60, kAIU, Rgb(255, 255, 255));
  EXPECT_EQ(renderer_->cachedGlyphs(), 3u);

  auto other = TextRenderer::Create("IPAGothic");
  ASSERT_TRUE(other);
  other->DrawText(fresh.buffer(), 50, 60, kAIU, Rgb(255, 255, 255));
  EXPECT_EQ(warm.bits, fresh.bits);
}

// Text partly or wholly off the picture, or outside a clip rectangle, is cut, never written past.
TEST_F(TextRendererTest, ClipsToPictureAndRectangle) {
  Picture small(30, 20);
  for (const auto& [x, y] : std::vector<std::pair<int, int>>{{-10, -10}, {20, 10}, {-100, 0}, {0, 1000}, {25, -24}}) {
    renderer_->DrawText(small.buffer(), x, y, kKanji + "AB", Rgb(255, 255, 255));
  }
  EXPECT_FALSE(small.Ink().empty());

  Picture clipped;
  const TextRect line{20, 310, 44, 335};
  renderer_->DrawText(clipped.buffer(), 20, 310, kAIU, Rgb(255, 255, 255), &line);
  const Picture::Box ink = clipped.Ink();
  EXPECT_FALSE(ink.empty());
  EXPECT_LE(ink.right, 44);
}

// Bytes that are no character, control bytes and a lead byte cut off at the end draw nothing but
// still take their pen steps.
TEST_F(TextRendererTest, OddBytesDrawNothing) {
  Picture picture;
  EXPECT_EQ(renderer_->DrawText(picture.buffer(), 0, 0, std::string("\n\t\x7f\x82", 4), Rgb(255, 255, 255)), 48);
  EXPECT_TRUE(picture.Ink().empty());
  EXPECT_TRUE(renderer_->GlyphOf("").coverage.empty());
}

// A font of its own shape (the lists' height 25, 8 per byte, bold): narrow pen steps, the line
// height kept, and the gothic, which has no bold cut, thickened.
TEST_F(TextRendererTest, AShapeNarrowsThePenAndBoldThickensALightFace) {
  auto regular = TextRenderer::Create("", nullptr, FontShape{25, 8, 400});
  auto bold = TextRenderer::Create("", nullptr, FontShape{25, 8, 700});
  ASSERT_TRUE(regular && bold);
  EXPECT_EQ(bold->metrics().tmHeight, 25);
  EXPECT_EQ(bold->metrics().tmAveCharWidth, 8);
  EXPECT_EQ(bold->TextWidth(kAIU), 48);
  const auto ink = [](TextRenderer& r) {
    Picture picture;
    EXPECT_EQ(r.DrawText(picture.buffer(), 20, 310, kAIU, Rgb(255, 255, 255)), 20 + 48);
    int sum = 0;
    for (int y = 300; y < 340; ++y) {
      for (int x = 0; x < 100; ++x) sum += picture.At(x, y)[2];
    }
    const Picture::Box box = picture.Ink();
    EXPECT_GE(box.left, 18);
    EXPECT_LE(box.right, 20 + 48 + 2);
    return sum;
  };
  EXPECT_GT(ink(*bold), ink(*regular) * 6 / 5);
}

struct FaceCase {
  std::string name;  // of the test
  std::string face;
  bool fallback;
};

class FontLookupTest : public ::testing::TestWithParam<FaceCase> {};

// The configured face is used when installed (by any of its names); a missing one falls back to
// the gothic, and so does an empty setting, which names no face.
TEST_P(FontLookupTest, FindsFaceOrFallsBackToGothic) {
  auto gothic = TextRenderer::Create("IPAGothic");
  if (!gothic) GTEST_SKIP() << "no Japanese gothic installed (fonts-ipafont-gothic)";
  auto renderer = TextRenderer::Create(GetParam().face);
  ASSERT_TRUE(renderer);
  EXPECT_EQ(renderer->isFallback(), GetParam().fallback);
  EXPECT_EQ(renderer->familyName(), gothic->familyName());
  Picture picture;
  renderer->DrawText(picture.buffer(), 20, 310, kA, Rgb(255, 255, 255));
  EXPECT_FALSE(picture.Ink().empty());
}

INSTANTIATE_TEST_SUITE_P(Faces, FontLookupTest,
                         ::testing::Values(FaceCase{"Family", "IPAGothic", false},
                                           FaceCase{"OtherCase", "ipagothic", false},
                                           FaceCase{"JapaneseName", kIpaGothic, false},
                                           FaceCase{"MissingFace", kMsGothic, true},
                                           FaceCase{"UnknownFace", "No Such Face 1234", true},
                                           FaceCase{"NoFaceName", "", false}),
                         [](const auto& info) { return info.param.name; });

}  // namespace
}  // namespace platform

namespace platform {
namespace {

// A configured face without Japanese (a Latin monospace font) draws its own Latin letters and
// takes the kanji it lacks from the gothic, at the same pen steps and on the face's baseline.
TEST(FontFallbackTest, CharactersTheFaceLacksComeFromTheGothic) {
  auto latin = TextRenderer::Create("DejaVu Sans Mono");
  auto gothic = TextRenderer::Create("IPAGothic");
  if (!latin || latin->isFallback() || !gothic) GTEST_SKIP() << "needs DejaVu Sans Mono and the IPA gothic installed";
  Picture fromLatin, fromGothic;
  EXPECT_EQ(latin->DrawText(fromLatin.buffer(), 20, 310, "A" + kKanji, Rgb(255, 255, 255)), 20 + 12 + 48);
  gothic->DrawText(fromGothic.buffer(), 20, 310, "A" + kKanji, Rgb(255, 255, 255));
  const int dy = latin->metrics().tmAscent - gothic->metrics().tmAscent;
  const auto region = [](Picture& p, int left, int right, int shift = 0) {
    std::vector<std::uint8_t> out;
    for (int y = 305 + shift; y < 340 + shift; ++y) {
      for (int x = left; x < right; ++x) out.push_back(p.At(x, y)[2]);
    }
    return out;
  };
  EXPECT_EQ(region(fromLatin, 32, 90, dy), region(fromGothic, 32, 90));  // the kanji, from the gothic
  EXPECT_NE(region(fromLatin, 18, 32), region(fromGothic, 18, 32));  // the letter, from DejaVu
}

}  // namespace
}  // namespace platform
