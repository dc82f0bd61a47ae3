// Character sprites onto the scene: colour key and alpha, with vector paths for whole blocks.
#include "display/scene.h"

#include <algorithm>
#include <cstring>

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#define ORVEX_SPRITE_X86 1
#endif

namespace {

struct SpriteRows {
  const std::uint8_t* picture;  // first covered pixel of the picture row
  std::uint8_t* destination;    // the pixel it lands on
  int count;                    // covered pixels of the row
  const std::uint8_t* destinationEnd;
};

bool IsKey24(const std::uint8_t* p, const std::uint8_t* key) { return p[0] == key[0] && p[1] == key[1] && p[2] == key[2]; }

void KeyedRow24Plain(const SpriteRows& r, const std::uint8_t* key, int from) {
  for (int i = from; i < r.count; ++i) {
    const std::uint8_t* s = r.picture + 3 * i;
    if (!IsKey24(s, key)) std::memcpy(r.destination + 3 * i, s, 3);
  }
}

std::uint8_t Blend(std::uint8_t s, std::uint8_t d, unsigned a) {
  return static_cast<std::uint8_t>((s * a + d * (255 - a)) >> 8);
}

void AlphaRowPlain(const SpriteRows& r, std::uint32_t key, int from) {
  for (int i = from; i < r.count; ++i) {
    const std::uint8_t* s = r.picture + 4 * i;
    std::uint32_t v;
    std::memcpy(&v, s, 4);
    if (v == key) continue;
    std::uint8_t* d = r.destination + 3 * i;
    const unsigned a = s[3];
    d[0] = Blend(s[0], d[0], a);
    d[1] = Blend(s[1], d[1], a);
    d[2] = Blend(s[2], d[2], a);
  }
}

#ifdef ORVEX_SPRITE_X86
// Sixteen pixels at a time: one 48-bit byte-equality mask says which pixels are the key, so
// opaque blocks are copied whole and transparent ones skipped.
void KeyedRow24(const SpriteRows& r, const std::uint8_t* key) {
  alignas(16) std::uint8_t pattern[48];
  for (int i = 0; i < 16; ++i) std::memcpy(pattern + 3 * i, key, 3);
  const __m128i k0 = _mm_load_si128(reinterpret_cast<const __m128i*>(pattern));
  const __m128i k1 = _mm_load_si128(reinterpret_cast<const __m128i*>(pattern + 16));
  const __m128i k2 = _mm_load_si128(reinterpret_cast<const __m128i*>(pattern + 32));
  constexpr std::uint64_t kFirstBits = 0x249249249249ull;  // bit 3i for pixel i
  int i = 0;
  for (; i + 16 <= r.count; i += 16) {
    const std::uint8_t* s = r.picture + 3 * i;
    const __m128i v0 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s));
    const __m128i v1 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + 16));
    const __m128i v2 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + 32));
    const std::uint64_t eq = static_cast<std::uint64_t>(static_cast<std::uint32_t>(_mm_movemask_epi8(_mm_cmpeq_epi8(v0, k0)))) |
                             static_cast<std::uint64_t>(static_cast<std::uint32_t>(_mm_movemask_epi8(_mm_cmpeq_epi8(v1, k1)))) << 16 |
                             static_cast<std::uint64_t>(static_cast<std::uint32_t>(_mm_movemask_epi8(_mm_cmpeq_epi8(v2, k2)))) << 32;
    const std::uint64_t keyed = eq & (eq >> 1) & (eq >> 2) & kFirstBits;
    std::uint8_t* d = r.destination + 3 * i;
    if (keyed == 0) {
      _mm_storeu_si128(reinterpret_cast<__m128i*>(d), v0);
      _mm_storeu_si128(reinterpret_cast<__m128i*>(d + 16), v1);
      _mm_storeu_si128(reinterpret_cast<__m128i*>(d + 32), v2);
    } else if (keyed != kFirstBits) {
      for (int p = 0; p < 16; ++p) {
        if (((keyed >> (3 * p)) & 1) == 0) std::memcpy(d + 3 * p, s + 3 * p, 3);
      }
    }
  }
  KeyedRow24Plain(r, key, i);
}

// Four pixels at a time: the 24-bit destination is spread to 32-bit lanes, blended in 16 bits and
// packed back; the 4 bytes after the 12 written are stored back unchanged.
__attribute__((target("ssse3"))) void AlphaRowSsse3(const SpriteRows& r, std::uint32_t key) {
  const __m128i keys = _mm_set1_epi32(static_cast<int>(key));
  const __m128i zero = _mm_setzero_si128();
  const __m128i full = _mm_set1_epi16(255);
  const __m128i spread = _mm_setr_epi8(0, 1, 2, -1, 3, 4, 5, -1, 6, 7, 8, -1, 9, 10, 11, -1);
  const __m128i pack = _mm_setr_epi8(0, 1, 2, 4, 5, 6, 8, 9, 10, 12, 13, 14, -1, -1, -1, -1);
  const __m128i alphaLo = _mm_setr_epi8(3, -1, 3, -1, 3, -1, 3, -1, 7, -1, 7, -1, 7, -1, 7, -1);
  const __m128i alphaHi = _mm_setr_epi8(11, -1, 11, -1, 11, -1, 11, -1, 15, -1, 15, -1, 15, -1, 15, -1);
  const __m128i tail = _mm_setr_epi32(0, 0, 0, -1);
  int i = 0;
  for (; i + 4 <= r.count; i += 4) {
    std::uint8_t* d = r.destination + 3 * i;
    if (d + 16 > r.destinationEnd) break;
    const __m128i s = _mm_loadu_si128(reinterpret_cast<const __m128i*>(r.picture + 4 * i));
    const __m128i keyed = _mm_cmpeq_epi32(s, keys);
    if (_mm_movemask_epi8(keyed) == 0xFFFF) continue;
    const __m128i dv = _mm_loadu_si128(reinterpret_cast<const __m128i*>(d));
    const __m128i dx = _mm_shuffle_epi8(dv, spread);
    const __m128i aLo = _mm_shuffle_epi8(s, alphaLo);
    const __m128i aHi = _mm_shuffle_epi8(s, alphaHi);
    const __m128i lo = _mm_srli_epi16(_mm_add_epi16(_mm_mullo_epi16(_mm_unpacklo_epi8(s, zero), aLo),
                                                    _mm_mullo_epi16(_mm_unpacklo_epi8(dx, zero), _mm_sub_epi16(full, aLo))), 8);
    const __m128i hi = _mm_srli_epi16(_mm_add_epi16(_mm_mullo_epi16(_mm_unpackhi_epi8(s, zero), aHi),
                                                    _mm_mullo_epi16(_mm_unpackhi_epi8(dx, zero), _mm_sub_epi16(full, aHi))), 8);
    __m128i out = _mm_packus_epi16(lo, hi);
    out = _mm_or_si128(_mm_and_si128(keyed, dx), _mm_andnot_si128(keyed, out));
    out = _mm_or_si128(_mm_shuffle_epi8(out, pack), _mm_and_si128(dv, tail));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(d), out);
  }
  AlphaRowPlain(r, key, i);
}

void AlphaRow(const SpriteRows& r, std::uint32_t key) {
  static const bool ssse3 = __builtin_cpu_supports("ssse3");
  if (ssse3) {
    AlphaRowSsse3(r, key);
  } else {
    AlphaRowPlain(r, key, 0);
  }
}
#else
void KeyedRow24(const SpriteRows& r, const std::uint8_t* key) { KeyedRow24Plain(r, key, 0); }
void AlphaRow(const SpriteRows& r, std::uint32_t key) { AlphaRowPlain(r, key, 0); }
#endif

}  // namespace

void DrawSprite(CDib& destination, const CDib& picture, int centreX) {
  if (picture.IsEmpty() || !picture.HasWholeRows() || destination.bitsPerPixel() != 24 || !destination.HasWholeRows()) return;
  const int bpp = picture.bitsPerPixel();
  if (bpp != 24 && bpp != 32) {
    // Palette and 16-bit pictures have no three colour bytes per pixel to copy.
    CDib converted;
    if (converted.CreateConverted(picture, picture.width(), picture.height(), 24) == 0) DrawSprite(destination, converted, centreX);
    return;
  }
  const int bytes = bpp / 8;
  const int width = picture.width();
  const int height = picture.height();
  const int left = centreX - width / 2;
  const int top = destination.height() - height;
  const int c0 = std::max(0, -left);
  const int c1 = std::min(width, destination.width() - left);
  const int r0 = std::max(0, -top);
  const int r1 = std::min(height, destination.height() - top);
  if (c0 >= c1 || r0 >= r1) return;

  const std::uint8_t* base = picture.pixels();
  std::uint8_t key[4] = {0, 0, 0, 0};
  std::memcpy(key, base + picture.PixelOffset(0, 0), static_cast<std::size_t>(bytes));
  std::uint32_t key32;
  std::memcpy(&key32, key, 4);
  const std::uint8_t* destinationEnd = destination.pixels() + destination.pixelSize();
  for (int row = r0; row < r1; ++row) {
    const SpriteRows r{base + picture.PixelOffset(c0, row), destination.pixels() + destination.PixelOffset(left + c0, top + row),
                       c1 - c0, destinationEnd};
    if (bytes == 3) {
      KeyedRow24(r, key);
    } else {
      AlphaRow(r, key32);
    }
  }
}
