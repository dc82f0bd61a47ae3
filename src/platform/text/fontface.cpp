// Finding the display font with fontconfig and rasterising its glyphs with FreeType.
#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_OUTLINE_H
#include FT_TRUETYPE_TABLES_H

#include <cmath>
#include <cstdlib>
#include <mutex>
#include <utility>

#include "platform/cp932.h"
#include "platform/textrenderer.h"

namespace platform {

namespace {

// The gothic that stands in when the configured face is not installed.
constexpr const char* kFallbackFamily = "IPAGothic";

struct FontFile {
  std::string path;
  int index = 0;
  std::string family;
  int weight = FC_WEIGHT_REGULAR;
};

// Loads the font configuration on first use, once even with several threads calling, and releases
// it at program exit. Null when loading failed, which both searches below check.
FcConfig* FontConfig() {
  static std::once_flag once;
  static FcConfig* config = nullptr;
  std::call_once(once, [] {
    config = FcInitLoadConfigAndFonts();
    std::atexit([] {
      FcConfigDestroy(config);
      FcFini();
    });
  });
  return config;
}

// Returns the first value as a copy, because the string belongs to the pattern and goes when that
// is destroyed; empty when the property is missing.
std::string StringOf(FcPattern* font, const char* object) {
  FcChar8* value = nullptr;
  return FcPatternGetString(font, object, 0, &value) == FcResultMatch ? reinterpret_cast<const char*>(value) : "";
}

// The installed face of exactly this family (any of its names, localised ones included) that is
// closest to the upright `fcWeight`.
bool FindFamily(const std::string& utf8Family, int fcWeight, FontFile& out) {
  FcConfig* config = FontConfig();
  if (config == nullptr || utf8Family.empty()) return false;
  FcPattern* pattern = FcPatternCreate();
  FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(utf8Family.c_str()));
  FcPatternAddBool(pattern, FC_SCALABLE, FcTrue);
  FcObjectSet* objects = FcObjectSetBuild(FC_FILE, FC_INDEX, FC_FAMILY, FC_WEIGHT, FC_SLANT, nullptr);
  FcFontSet* fonts = FcFontList(config, pattern, objects);
  FcObjectSetDestroy(objects);
  FcPatternDestroy(pattern);
  if (fonts == nullptr) return false;

  int best = -1;
  int bestScore = 0;
  for (int i = 0; i < fonts->nfont; ++i) {
    int weight = FC_WEIGHT_REGULAR;
    int slant = FC_SLANT_ROMAN;
    FcPatternGetInteger(fonts->fonts[i], FC_WEIGHT, 0, &weight);
    FcPatternGetInteger(fonts->fonts[i], FC_SLANT, 0, &slant);
    const int score = std::abs(weight - fcWeight) + (slant == FC_SLANT_ROMAN ? 0 : 1000);
    if (best < 0 || score < bestScore) {
      best = i;
      bestScore = score;
    }
  }
  if (best >= 0) {
    out.path = StringOf(fonts->fonts[best], FC_FILE);
    out.index = 0;
    FcPatternGetInteger(fonts->fonts[best], FC_INDEX, 0, &out.index);
    out.family = StringOf(fonts->fonts[best], FC_FAMILY);
    FcPatternGetInteger(fonts->fonts[best], FC_WEIGHT, 0, &out.weight);
  }
  FcFontSetDestroy(fonts);
  return best >= 0 && !out.path.empty();
}

// Any monospace font that covers Japanese, for systems without the usual gothic.
bool FindJapaneseMonospace(FontFile& out) {
  FcConfig* config = FontConfig();
  if (config == nullptr) return false;
  FcPattern* pattern = FcNameParse(reinterpret_cast<const FcChar8*>("monospace:lang=ja:scalable=true"));
  FcConfigSubstitute(config, pattern, FcMatchPattern);
  FcDefaultSubstitute(pattern);
  FcResult result = FcResultNoMatch;
  FcPattern* font = FcFontMatch(config, pattern, &result);
  FcPatternDestroy(pattern);
  if (font == nullptr) return false;
  FcLangSet* langs = nullptr;
  const bool japanese = FcPatternGetLangSet(font, FC_LANG, 0, &langs) == FcResultMatch &&
                        FcLangSetHasLang(langs, reinterpret_cast<const FcChar8*>("ja")) == FcLangEqual;
  if (japanese) {
    out.path = StringOf(font, FC_FILE);
    FcPatternGetInteger(font, FC_INDEX, 0, &out.index);
    out.family = StringOf(font, FC_FAMILY);
    FcPatternGetInteger(font, FC_WEIGHT, 0, &out.weight);
  }
  FcPatternDestroy(font);
  return japanese && !out.path.empty();
}

// Decodes only the first character; empty input, a stray continuation byte or a cut-off sequence
// gives U+FFFD, which Rasterise turns into an empty glyph.
char32_t DecodeUtf8(const std::string& s) {
  const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(s[i]); };
  if (s.empty()) return 0xFFFD;
  const unsigned char c = byte(0);
  if (c < 0x80) return c;
  const std::size_t length = c >= 0xF0 ? 4 : c >= 0xE0 ? 3 : c >= 0xC0 ? 2 : 0;
  if (length == 0 || s.size() < length) return 0xFFFD;
  // The shift leaves the lead byte's payload bits. For E3 81 82 the mask is 0x0F: 3, then 0xC1,
  // then 0x3042.
  char32_t cp = c & (0x7F >> length);
  for (std::size_t i = 1; i < length; ++i) cp = (cp << 6) | (byte(i) & 0x3F);
  return cp;
}

}  // namespace

struct TextRenderer::Faces {
  struct Face {
    FT_Face face = nullptr;
    FT_Pos embolden = 0;  // outline strength in 26.6 pixels that makes a light face bold, or 0
  };
  FT_Library library = nullptr;
  std::vector<Face> faces;  // tried in order for each character
  int ascent = 0;           // baseline below the top of a line, in pixels

  ~Faces() {
    for (const Face& f : faces) FT_Done_Face(f.face);
    if (library != nullptr) FT_Done_FreeType(library);
  }

  // Scales a face to the cell of `shape`: ascent plus descent one line high, as a font requested
  // by cell height is, and full-width characters two pen steps wide.
  bool Open(const FontFile& file, const FontShape& shape) {
    FT_Face face = nullptr;
    if (FT_New_Face(library, file.path.c_str(), file.index, &face) != 0) return false;
    const TT_OS2* os2 = static_cast<const TT_OS2*>(FT_Get_Sfnt_Table(face, FT_SFNT_OS2));
    double ascender = face->ascender;
    double descender = -face->descender;
    if (os2 != nullptr && os2->usWinAscent + os2->usWinDescent > 0) {
      ascender = os2->usWinAscent;
      descender = os2->usWinDescent;
    }
    if (ascender + descender <= 0) ascender = face->units_per_EM;
    const double yScale = shape.cellHeight / (ascender + descender);
    const double yPpem = face->units_per_EM * yScale;
    // Widths from あ (one full-width cell), or in a face without kana from 0 (half a cell).
    double xPpem = 2.0 * shape.halfWidth;
    for (const auto& [character, cells] : {std::pair{0x3042u, 2}, std::pair{0x30u, 1}}) {
      const FT_UInt index = FT_Get_Char_Index(face, character);
      if (index != 0 && FT_Load_Glyph(face, index, FT_LOAD_NO_SCALE) == 0 && face->glyph->advance.x > 0) {
        xPpem = static_cast<double>(cells) * shape.halfWidth * face->units_per_EM / face->glyph->advance.x;
        break;
      }
    }
    if (FT_Set_Char_Size(face, std::lround(xPpem * 64), std::lround(yPpem * 64), 72, 72) != 0) {
      FT_Done_Face(face);
      return false;
    }
    if (faces.empty()) ascent = static_cast<int>(std::lround(ascender * yScale));
    // A bold request on a face without a bold cut thickens the outlines, as GDI does, by a
    // twenty-fourth of the line.
    const bool synthetic = shape.weight >= 600 && file.weight < FC_WEIGHT_DEMIBOLD;
    faces.push_back({face, synthetic ? std::lround(yPpem * 64 / 24) : 0});
    return true;
  }
};

std::unique_ptr<TextRenderer> TextRenderer::Create(std::string_view sjisFaceName, std::string* error,
                                                   const FontShape& shape) {
  const std::string requested = cp932::ToUtf8(sjisFaceName);
  const int fcWeight = FcWeightFromOpenType(shape.weight);
  FontFile wanted, gothic;
  const bool haveWanted = FindFamily(requested, fcWeight, wanted);
  const bool haveGothic = FindFamily(kFallbackFamily, fcWeight, gothic) || FindJapaneseMonospace(gothic);

  auto faces = std::make_unique<Faces>();
  if (FT_Init_FreeType(&faces->library) != 0) {
    if (error != nullptr) *error = "FreeType did not start";
    return nullptr;
  }
  // The configured face first; the gothic behind it supplies what it lacks, or stands in for it.
  const bool usedWanted = haveWanted && faces->Open(wanted, shape);
  const bool sameFile = usedWanted && gothic.path == wanted.path && gothic.index == wanted.index;
  if (haveGothic && !sameFile) faces->Open(gothic, shape);
  if (faces->faces.empty()) {
    if (error != nullptr) *error = "no usable font of family \"" + requested + "\" and no Japanese gothic installed";
    return nullptr;
  }

  std::unique_ptr<TextRenderer> renderer(new TextRenderer(std::move(faces), shape));
  const FontFile& used = usedWanted ? wanted : gothic;
  renderer->family_ = used.family;
  renderer->file_ = used.path;
  renderer->fallback_ = !usedWanted && !requested.empty();
  return renderer;
}

TextRenderer::TextRenderer(std::unique_ptr<Faces> faces, const FontShape& shape) : faces_(std::move(faces)) {
  metrics_.tmHeight = shape.cellHeight;
  metrics_.tmAveCharWidth = shape.halfWidth;
  metrics_.tmAscent = faces_->ascent;
  metrics_.tmDescent = shape.cellHeight - faces_->ascent;
}

// Defined here because destroying faces_ needs the complete Faces type.
TextRenderer::~TextRenderer() = default;

Glyph TextRenderer::Rasterise(std::string_view sjisCharacter) {
  Glyph glyph;
  const char32_t cp = DecodeUtf8(cp932::ToUtf8(sjisCharacter));
  if (cp < 0x20 || cp == 0x7F || cp == 0xFFFD) return glyph;
  for (const Faces::Face& f : faces_->faces) {
    FT_Face face = f.face;
    const FT_UInt index = FT_Get_Char_Index(face, cp);
    if (index == 0) continue;
    // Outlines only: embedded bitmaps would be one-bit and lose the anti-aliasing.
    if (FT_Load_Glyph(face, index, FT_LOAD_NO_BITMAP | FT_LOAD_TARGET_NORMAL) != 0) return glyph;
    if (f.embolden != 0 && face->glyph->format == FT_GLYPH_FORMAT_OUTLINE) {
      FT_Outline_Embolden(&face->glyph->outline, f.embolden);
    }
    if (FT_Render_Glyph(face->glyph, FT_RENDER_MODE_NORMAL) != 0) return glyph;
    const FT_Bitmap& bitmap = face->glyph->bitmap;
    glyph.left = face->glyph->bitmap_left;
    glyph.top = faces_->ascent - face->glyph->bitmap_top;
    glyph.width = static_cast<int>(bitmap.width);
    glyph.height = static_cast<int>(bitmap.rows);
    glyph.coverage.resize(static_cast<std::size_t>(glyph.width) * glyph.height);
    for (int row = 0; row < glyph.height; ++row) {
      const unsigned char* src = bitmap.buffer + static_cast<std::ptrdiff_t>(row) * std::abs(bitmap.pitch);
      std::copy(src, src + glyph.width, glyph.coverage.begin() + static_cast<std::ptrdiff_t>(row) * glyph.width);
    }
    return glyph;
  }
  return glyph;
}

}  // namespace platform
