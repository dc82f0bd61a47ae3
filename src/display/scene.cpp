// Character sprites onto the scene: colour key and alpha, with vector paths for whole blocks.
#include "display/scene.h"

#include <algorithm>
#include <cstring>

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#define ORVEX_SPRITE_X86 1
#endif

namespace {

// The key colour repeated over 32 pixels (96 bytes), built once per sprite.
struct KeyPattern {
  alignas(32) std::uint8_t bytes[96];
  explicit KeyPattern(const std::uint8_t* key) {
    for (int i = 0; i < 32; ++i) std::memcpy(bytes + 3 * i, key, 3);
  }
  const std::uint8_t* key() const { return bytes; }
};

// Passed by value: a copy whose address never escapes stays in registers, where a reference
// would be read again after every store (the stores could reach it, for all the compiler knows).
struct SpriteRows {
  const std::uint8_t* picture;  // first covered pixel of the picture row
  std::uint8_t* destination;    // the pixel it lands on
  int count;                    // covered pixels of the row
};

bool IsKey24(const std::uint8_t* p, const std::uint8_t* key) { return p[0] == key[0] && p[1] == key[1] && p[2] == key[2]; }

void KeyedRow24Plain(SpriteRows r, const std::uint8_t* key, int from) {
  for (int i = from; i < r.count; ++i) {
    const std::uint8_t* s = r.picture + 3 * i;
    if (!IsKey24(s, key)) std::memcpy(r.destination + 3 * i, s, 3);
  }
}

std::uint8_t Blend(std::uint8_t s, std::uint8_t d, unsigned a) {
  return static_cast<std::uint8_t>((s * a + d * (255 - a)) >> 8);
}

void AlphaRowPlain(SpriteRows r, std::uint32_t key, int from) {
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
#define ORVEX_SSSE3 __attribute__((target("ssse3")))

// 0xFF in each byte whose bit is set in the low 16 bits of `bits`.
ORVEX_SSSE3 inline __m128i ByteMask(std::uint64_t bits) {
  const __m128i v = _mm_shuffle_epi8(_mm_cvtsi32_si128(static_cast<int>(bits & 0xFFFF)),
                                     _mm_setr_epi8(0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 1, 1, 1, 1));
  const __m128i select = _mm_setr_epi8(1, 2, 4, 8, 16, 32, 64, -128, 1, 2, 4, 8, 16, 32, 64, -128);
  return _mm_cmpeq_epi8(_mm_and_si128(v, select), select);
}

ORVEX_SSSE3 inline __m128i Select(__m128i mask, __m128i ifSet, __m128i ifClear) {
  return _mm_or_si128(_mm_and_si128(mask, ifSet), _mm_andnot_si128(mask, ifClear));
}

// Sixteen pixels (48 bytes) at a time: one byte-equality mask says which pixels are the key, so
// opaque blocks are copied whole, transparent ones skipped and mixed ones merged by byte masks.
ORVEX_SSSE3 void KeyedRow24Ssse3(SpriteRows r, const KeyPattern& pattern) {
  const __m128i k0 = _mm_load_si128(reinterpret_cast<const __m128i*>(pattern.bytes));
  const __m128i k1 = _mm_load_si128(reinterpret_cast<const __m128i*>(pattern.bytes + 16));
  const __m128i k2 = _mm_load_si128(reinterpret_cast<const __m128i*>(pattern.bytes + 32));
  constexpr std::uint64_t kFirstBits = 0x249249249249ull;  // bit 3p for pixel p
  int i = 0;
  for (; i + 16 <= r.count; i += 16) {
    const std::uint8_t* s = r.picture + 3 * i;
    const __m128i v0 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s));
    const __m128i v1 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + 16));
    const __m128i v2 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + 32));
    const __m128i e0 = _mm_cmpeq_epi8(v0, k0), e1 = _mm_cmpeq_epi8(v1, k1), e2 = _mm_cmpeq_epi8(v2, k2);
    auto* d = reinterpret_cast<__m128i*>(r.destination + 3 * i);
    // No byte matches: an opaque block, the common case inside a figure, needs no bit work.
    std::uint64_t keyed = 0;
    if (_mm_movemask_epi8(_mm_or_si128(_mm_or_si128(e0, e1), e2)) != 0) {
      if (_mm_movemask_epi8(_mm_and_si128(_mm_and_si128(e0, e1), e2)) == 0xFFFF) continue;
      const std::uint64_t eq = static_cast<std::uint64_t>(static_cast<std::uint32_t>(_mm_movemask_epi8(e0))) |
                               static_cast<std::uint64_t>(static_cast<std::uint32_t>(_mm_movemask_epi8(e1))) << 16 |
                               static_cast<std::uint64_t>(static_cast<std::uint32_t>(_mm_movemask_epi8(e2))) << 32;
      keyed = eq & (eq >> 1) & (eq >> 2) & kFirstBits;
      if (keyed == kFirstBits) continue;
    }
    if (keyed == 0) {
      _mm_storeu_si128(d, v0);
      _mm_storeu_si128(d + 1, v1);
      _mm_storeu_si128(d + 2, v2);
      continue;
    }
    const std::uint64_t keyBytes = keyed * 7;
    _mm_storeu_si128(d, Select(ByteMask(keyBytes), _mm_loadu_si128(d), v0));
    _mm_storeu_si128(d + 1, Select(ByteMask(keyBytes >> 16), _mm_loadu_si128(d + 1), v1));
    _mm_storeu_si128(d + 2, Select(ByteMask(keyBytes >> 32), _mm_loadu_si128(d + 2), v2));
  }
  KeyedRow24Plain(r, pattern.key(), i);
}

// Four pixels: picture BGRA and destination spread to BGRx, blended to BGRx by one multiply-add
// per colour byte pair: with picture and destination bytes made signed (x - 128) and the weights
// a and 255 - a unsigned, the sum is T - 255 * 128 for T = s * a + d * (255 - a), which stays
// within -32640..32385 and so never saturates.
ORVEX_SSSE3 inline __m128i BlendColours4(__m128i s, __m128i dx) {
  const __m128i bias = _mm_set1_epi8(-128);
  const __m128i complement = _mm_set1_epi16(static_cast<short>(0xFF00));  // 255 - a in the odd bytes
  const __m128i sb = _mm_xor_si128(s, bias), db = _mm_xor_si128(dx, bias);
  const __m128i wLo = _mm_xor_si128(_mm_shuffle_epi8(s, _mm_setr_epi8(3, 3, 3, 3, 3, 3, 3, 3, 7, 7, 7, 7, 7, 7, 7, 7)), complement);
  const __m128i wHi = _mm_xor_si128(_mm_shuffle_epi8(s, _mm_setr_epi8(11, 11, 11, 11, 11, 11, 11, 11, 15, 15, 15, 15, 15, 15, 15, 15)), complement);
  const __m128i offset = _mm_set1_epi16(255 * 128);
  const __m128i lo = _mm_srli_epi16(_mm_add_epi16(_mm_maddubs_epi16(wLo, _mm_unpacklo_epi8(sb, db)), offset), 8);
  const __m128i hi = _mm_srli_epi16(_mm_add_epi16(_mm_maddubs_epi16(wHi, _mm_unpackhi_epi8(sb, db)), offset), 8);
  return _mm_packus_epi16(lo, hi);
}

// A constant the compiler must keep in a register: folded into memory operands instead, the
// loads of a 16-pixel step would outnumber those the processor issues in its cycles.
inline __m128i InRegister(__m128i v) {
  asm("" : "+x"(v));
  return v;
}

// Sixteen pixels, four groups of BGRx, written as 48 contiguous bytes: each group packed to 12
// bytes and stored as 16, the next store covering the 4 spare ones; the last group is joined to
// the end of the third so that no store reaches past the block. Two patterns in all, so they stay
// in registers in the loops around it.
struct Pack48 {
  __m128i low = InRegister(_mm_setr_epi8(0, 1, 2, 4, 5, 6, 8, 9, 10, 12, 13, 14, -1, -1, -1, -1));
  __m128i high = InRegister(_mm_setr_epi8(-1, -1, -1, -1, 0, 1, 2, 4, 5, 6, 8, 9, 10, 12, 13, 14));

  ORVEX_SSSE3 void Store(std::uint8_t* d, __m128i p0, __m128i p1, __m128i p2, __m128i p3) const {
    _mm_storeu_si128(reinterpret_cast<__m128i*>(d), _mm_shuffle_epi8(p0, low));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(d + 12), _mm_shuffle_epi8(p1, low));
    StoreSecondHalf(d, p2, p3);
  }
  // The first two groups alone, bytes 0-23 and nothing past them.
  ORVEX_SSSE3 void StoreFirstHalf(std::uint8_t* d, __m128i p0, __m128i p1) const {
    const __m128i c1 = _mm_shuffle_epi8(p1, low);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(d), _mm_or_si128(_mm_shuffle_epi8(p0, low), _mm_slli_si128(c1, 12)));
    _mm_storel_epi64(reinterpret_cast<__m128i*>(d + 16), _mm_srli_si128(c1, 4));
  }
  // The last two groups alone, bytes 24-47.
  ORVEX_SSSE3 void StoreSecondHalf(std::uint8_t* d, __m128i p2, __m128i p3) const {
    const __m128i c2 = _mm_shuffle_epi8(p2, low);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(d + 24), c2);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(d + 32), _mm_or_si128(_mm_srli_si128(c2, 8), _mm_shuffle_epi8(p3, high)));
  }
};

// A block of sixteen pixels with some neither opaque nor the key, worked as two halves of eight,
// each by the rule it needs: at an edge often only one of them needs the blend, and most blended
// halves hold no key pixel to keep. Kept out of line: its constants would otherwise hold
// registers the opaque and key blocks need, and spill them.
ORVEX_SSSE3 __attribute__((noinline)) void BlendBlock16Ssse3(const __m128i* s, std::uint8_t* d, __m128i keys) {
  const __m128i spread = _mm_setr_epi8(0, 1, 2, -1, 3, 4, 5, -1, 6, 7, 8, -1, 9, 10, 11, -1);
  const __m128i alpha = _mm_set1_epi32(static_cast<int>(0xFF000000u));
  const __m128i one = _mm_set1_epi8(1);
  const Pack48 pack;
  const auto* dv = reinterpret_cast<const __m128i*>(d);
  // All 48 destination bytes are read before any is written.
  const __m128i d0 = _mm_loadu_si128(dv), d1 = _mm_loadu_si128(dv + 1), d2 = _mm_loadu_si128(dv + 2);
  const __m128i s0 = _mm_loadu_si128(s), s1 = _mm_loadu_si128(s + 1), s2 = _mm_loadu_si128(s + 2), s3 = _mm_loadu_si128(s + 3);
  // Two groups of four: false when they are key pixels only and keep the destination, else their
  // drawn pixels in p and q.
  const auto half = [&](__m128i a, __m128i b, __m128i da, __m128i db, __m128i& p, __m128i& q) ORVEX_SSSE3 {
    const __m128i ka = _mm_cmpeq_epi32(a, keys), kb = _mm_cmpeq_epi32(b, keys);
    if (_mm_movemask_epi8(_mm_and_si128(ka, kb)) == 0xFFFF) return false;
    const bool keyed = _mm_movemask_epi8(_mm_or_si128(ka, kb)) != 0;
    if (!keyed && _mm_movemask_epi8(_mm_cmpeq_epi32(_mm_and_si128(_mm_and_si128(a, b), alpha), alpha)) == 0xFFFF) {
      p = _mm_subs_epu8(a, one), q = _mm_subs_epu8(b, one);
      return true;
    }
    const __m128i dxa = _mm_shuffle_epi8(da, spread), dxb = _mm_shuffle_epi8(db, spread);
    p = BlendColours4(a, dxa), q = BlendColours4(b, dxb);
    if (keyed) p = Select(ka, dxa, p), q = Select(kb, dxb, q);
    return true;
  };
  __m128i p0, p1, p2, p3;
  if (half(s0, s1, d0, _mm_alignr_epi8(d1, d0, 12), p0, p1)) pack.StoreFirstHalf(d, p0, p1);
  if (half(s2, s3, _mm_alignr_epi8(d2, d1, 8), _mm_srli_si128(d2, 4), p2, p3)) pack.StoreSecondHalf(d, p2, p3);
}

// Sixteen pixels at a time: opaque pixels only (no destination read), key pixels only, or the
// blend.
ORVEX_SSSE3 void AlphaRowSsse3(SpriteRows r, std::uint32_t key) {
  const __m128i keys = _mm_set1_epi32(static_cast<int>(key));
  const __m128i alpha = InRegister(_mm_set1_epi32(static_cast<int>(0xFF000000u)));
  const __m128i one = InRegister(_mm_set1_epi8(1));
  const Pack48 pack;
  // A key of any other alpha cannot be among pixels that are all opaque: their block needs no
  // key test.
  const bool opaqueKey = key >> 24 == 0xFF;
  int i = 0;
  for (; i + 16 <= r.count; i += 16) {
    const auto* s = reinterpret_cast<const __m128i*>(r.picture + 4 * i);
    const __m128i s0 = _mm_loadu_si128(s), s1 = _mm_loadu_si128(s + 1), s2 = _mm_loadu_si128(s + 2), s3 = _mm_loadu_si128(s + 3);
    std::uint8_t* d = r.destination + 3 * i;
    const auto keyed = [&]() ORVEX_SSSE3 {
      return _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi32(s0, keys), _mm_cmpeq_epi32(s1, keys)),
                          _mm_or_si128(_mm_cmpeq_epi32(s2, keys), _mm_cmpeq_epi32(s3, keys)));
    };
    const __m128i solid = _mm_and_si128(_mm_and_si128(s0, s1), _mm_and_si128(s2, s3));
    if (_mm_movemask_epi8(_mm_cmpeq_epi32(_mm_and_si128(solid, alpha), alpha)) == 0xFFFF &&
        (!opaqueKey || _mm_movemask_epi8(keyed()) == 0)) {
      // Alpha 255 everywhere: (s * 255) >> 8 is s - 1 held at 0, and the destination is not read.
      pack.Store(d, _mm_subs_epu8(s0, one), _mm_subs_epu8(s1, one), _mm_subs_epu8(s2, one), _mm_subs_epu8(s3, one));
      continue;
    }
    const __m128i allKeys = _mm_and_si128(_mm_and_si128(_mm_cmpeq_epi32(s0, keys), _mm_cmpeq_epi32(s1, keys)),
                                          _mm_and_si128(_mm_cmpeq_epi32(s2, keys), _mm_cmpeq_epi32(s3, keys)));
    if (_mm_movemask_epi8(allKeys) == 0xFFFF) continue;
    BlendBlock16Ssse3(s, d, keys);
  }
  AlphaRowPlain(r, key, i);
}

#define ORVEX_AVX2 __attribute__((target("avx2")))

// 0xFF in each byte whose bit is set in `bits`, bytes in bit order.
ORVEX_AVX2 inline __m256i ByteMask32(std::uint32_t bits) {
  const __m256i v = _mm256_shuffle_epi8(_mm256_set1_epi32(static_cast<int>(bits)),
                                        _mm256_setr_epi8(0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 1, 1, 1, 1, 2, 2, 2, 2, 2, 2, 2, 2,
                                                         3, 3, 3, 3, 3, 3, 3, 3));
  const __m256i select = _mm256_set1_epi64x(static_cast<std::int64_t>(0x8040201008040201ull));
  return _mm256_cmpeq_epi8(_mm256_and_si256(v, select), select);
}

// The same rule, 32 pixels (96 bytes) at a time. The block tests run on whole vectors (no
// mask moves to general registers) so an opaque block costs little more than its copy; only a
// block with both kinds of pixel works out which pixels are the key.
ORVEX_AVX2 inline void KeyedBlock32(const std::uint8_t* picture, std::uint8_t* destination, __m256i k0, __m256i k1, __m256i k2) {
  const auto* s = reinterpret_cast<const __m256i*>(picture);
  const __m256i v0 = _mm256_loadu_si256(s), v1 = _mm256_loadu_si256(s + 1), v2 = _mm256_loadu_si256(s + 2);
  const __m256i e0 = _mm256_cmpeq_epi8(v0, k0), e1 = _mm256_cmpeq_epi8(v1, k1), e2 = _mm256_cmpeq_epi8(v2, k2);
  auto* d = reinterpret_cast<__m256i*>(destination);
  const __m256i any = _mm256_or_si256(_mm256_or_si256(e0, e1), e2);
  if (_mm256_testz_si256(any, any)) {
    _mm256_storeu_si256(d, v0);
    _mm256_storeu_si256(d + 1, v1);
    _mm256_storeu_si256(d + 2, v2);
    return;
  }
  if (_mm256_testc_si256(_mm256_and_si256(_mm256_and_si256(e0, e1), e2), _mm256_cmpeq_epi8(e0, e0))) return;
  __extension__ using Bits = unsigned __int128;
  const Bits firstBits = Bits{0x24924924u} << 64 | Bits{0x9249249249249249ull};  // bit 3p for pixel p
  const Bits eq = Bits{static_cast<std::uint32_t>(_mm256_movemask_epi8(e0))} | Bits{static_cast<std::uint32_t>(_mm256_movemask_epi8(e1))} << 32 |
                  Bits{static_cast<std::uint32_t>(_mm256_movemask_epi8(e2))} << 64;
  const Bits keyBytes = (eq & (eq >> 1) & (eq >> 2) & firstBits) * 7;
  _mm256_storeu_si256(d, _mm256_blendv_epi8(v0, _mm256_loadu_si256(d), ByteMask32(static_cast<std::uint32_t>(keyBytes))));
  _mm256_storeu_si256(d + 1, _mm256_blendv_epi8(v1, _mm256_loadu_si256(d + 1), ByteMask32(static_cast<std::uint32_t>(keyBytes >> 32))));
  _mm256_storeu_si256(d + 2, _mm256_blendv_epi8(v2, _mm256_loadu_si256(d + 2), ByteMask32(static_cast<std::uint32_t>(keyBytes >> 64))));
}

// A row's last pixels are one more block that ends at the row's end: drawing a pixel twice from
// the same picture changes nothing.
ORVEX_AVX2 void KeyedRow24Avx2(SpriteRows r, const KeyPattern& pattern) {
  if (r.count < 32) return KeyedRow24Ssse3(r, pattern);
  const __m256i k0 = _mm256_load_si256(reinterpret_cast<const __m256i*>(pattern.bytes));
  const __m256i k1 = _mm256_load_si256(reinterpret_cast<const __m256i*>(pattern.bytes + 32));
  const __m256i k2 = _mm256_load_si256(reinterpret_cast<const __m256i*>(pattern.bytes + 64));
  int i = 0;
  for (; i + 32 <= r.count; i += 32) KeyedBlock32(r.picture + 3 * i, r.destination + 3 * i, k0, k1, k2);
  if (i < r.count) KeyedBlock32(r.picture + 3 * (r.count - 32), r.destination + 3 * (r.count - 32), k0, k1, k2);
  // The caller's code may be legacy SSE: with the upper halves dirty each of its instructions
  // would wait on them.
  _mm256_zeroupper();
}

// BlendColours4 for two groups of four pixels, one per 128-bit lane, as BGRx, worked in
// 16-bit words without unpacking: the even bytes (blue, red) and the odd ones (green, alpha) of
// picture and destination paired in place, both under the one pair of weights of their pixel.
ORVEX_AVX2 inline __m256i BlendColours8(__m256i s, __m256i dx) {
  const __m256i bias = _mm256_set1_epi8(-128);
  const __m256i high = _mm256_set1_epi16(static_cast<short>(0xFF00));  // also 255 - a in the odd bytes
  const __m256i even = _mm256_xor_si256(_mm256_blendv_epi8(s, _mm256_slli_epi16(dx, 8), high), bias);
  const __m256i odd = _mm256_xor_si256(_mm256_blendv_epi8(_mm256_srli_epi16(s, 8), dx, high), bias);
  const __m256i weights = _mm256_xor_si256(
      _mm256_shuffle_epi8(s, _mm256_setr_epi8(3, 3, 3, 3, 7, 7, 7, 7, 11, 11, 11, 11, 15, 15, 15, 15, 3, 3, 3, 3, 7, 7, 7, 7, 11, 11, 11,
                                              11, 15, 15, 15, 15)),
      high);
  const __m256i offset = _mm256_set1_epi16(255 * 128);
  const __m256i lowBytes = _mm256_srli_epi16(_mm256_add_epi16(_mm256_maddubs_epi16(weights, even), offset), 8);
  const __m256i highBytes = _mm256_and_si256(_mm256_add_epi16(_mm256_maddubs_epi16(weights, odd), offset), high);
  return _mm256_or_si256(lowBytes, highBytes);
}

// BlendColours8 with key pixels keeping the destination, packed to 12 bytes a lane.
ORVEX_AVX2 inline __m256i Blend8(__m256i s, __m256i dx, __m256i keys) {
  const __m256i out = _mm256_blendv_epi8(BlendColours8(s, dx), dx, _mm256_cmpeq_epi32(s, keys));
  const __m256i pack = _mm256_setr_epi8(0, 1, 2, 4, 5, 6, 8, 9, 10, 12, 13, 14, -1, -1, -1, -1, 0, 1, 2, 4, 5, 6, 8, 9, 10, 12, 13, 14,
                                        -1, -1, -1, -1);
  return _mm256_shuffle_epi8(out, pack);
}

// Sixteen pixels packed 12 bytes to a lane (four groups of four) written as 48 contiguous bytes,
// a whole store and a half one, so no store reaches past the block.
ORVEX_AVX2 inline void StorePacked48(std::uint8_t* d, __m256i p01, __m256i p23) {
  const __m256i r0 = _mm256_permutevar8x32_epi32(p01, _mm256_setr_epi32(0, 1, 2, 4, 5, 6, 0, 0));
  const __m256i r1 = _mm256_permutevar8x32_epi32(p23, _mm256_setr_epi32(0, 0, 0, 0, 0, 0, 0, 1));
  _mm256_storeu_si256(reinterpret_cast<__m256i*>(d), _mm256_blend_epi32(r0, r1, 0xC0));
  _mm_storeu_si128(reinterpret_cast<__m128i*>(d + 32), _mm256_castsi256_si128(_mm256_permutevar8x32_epi32(p23, _mm256_setr_epi32(2, 4, 5, 6, 0, 0, 0, 0))));
}

// Thirty-two pixels packed 12 bytes to a lane (four vectors of two groups of four) written as 96
// contiguous bytes, three whole stores: each group's dwords moved to its place and the vectors
// merged where they meet.
ORVEX_AVX2 inline void StorePacked96(std::uint8_t* d, __m256i p0, __m256i p1, __m256i p2, __m256i p3) {
  const __m256i r0 = _mm256_permutevar8x32_epi32(p0, _mm256_setr_epi32(0, 1, 2, 4, 5, 6, 0, 0));
  const __m256i r1 = _mm256_permutevar8x32_epi32(p1, _mm256_setr_epi32(2, 4, 5, 6, 0, 0, 0, 1));
  const __m256i r2 = _mm256_permutevar8x32_epi32(p2, _mm256_setr_epi32(5, 6, 0, 0, 0, 1, 2, 4));
  const __m256i r3 = _mm256_permutevar8x32_epi32(p3, _mm256_setr_epi32(0, 0, 0, 1, 2, 4, 5, 6));
  auto* out = reinterpret_cast<__m256i*>(d);
  _mm256_storeu_si256(out, _mm256_blend_epi32(r0, r1, 0xC0));
  _mm256_storeu_si256(out + 1, _mm256_blend_epi32(r1, r2, 0xF0));
  _mm256_storeu_si256(out + 2, _mm256_blend_epi32(r2, r3, 0xFC));
}


// The 16 destination bytes at `low` and at `high`, one to a lane.
ORVEX_AVX2 inline __m256i DestinationGroups(const std::uint8_t* d, int low, int high) {
  return _mm256_inserti128_si256(_mm256_castsi128_si256(_mm_loadu_si128(reinterpret_cast<const __m128i*>(d + low))),
                                 _mm_loadu_si128(reinterpret_cast<const __m128i*>(d + high)), 1);
}

// Sixteen pixels (two vectors, four pixels to a lane) by the same rule: key pixels only, opaque
// pixels only, or the blend.
ORVEX_AVX2 inline void AlphaBlock16(const std::uint8_t* picture, std::uint8_t* d, __m256i keys, bool opaqueKey) {
  const __m256i alpha = _mm256_set1_epi32(static_cast<int>(0xFF000000u));
  const __m256i ones = _mm256_set1_epi32(-1);
  const __m256i one = _mm256_set1_epi8(1);
  const __m256i pack = _mm256_setr_epi8(0, 1, 2, 4, 5, 6, 8, 9, 10, 12, 13, 14, -1, -1, -1, -1, 0, 1, 2, 4, 5, 6, 8, 9, 10, 12, 13, 14,
                                        -1, -1, -1, -1);
  const __m256i spread = _mm256_setr_epi8(0, 1, 2, -1, 3, 4, 5, -1, 6, 7, 8, -1, 9, 10, 11, -1, 0, 1, 2, -1, 3, 4, 5, -1, 6, 7, 8, -1,
                                          9, 10, 11, -1);
  const __m256i spreadLast = _mm256_setr_epi8(0, 1, 2, -1, 3, 4, 5, -1, 6, 7, 8, -1, 9, 10, 11, -1, 4, 5, 6, -1, 7, 8, 9, -1, 10, 11,
                                              12, -1, 13, 14, 15, -1);
  const auto* s = reinterpret_cast<const __m256i*>(picture);
  const __m256i s01 = _mm256_loadu_si256(s), s23 = _mm256_loadu_si256(s + 1);
  const __m256i k01 = _mm256_cmpeq_epi32(s01, keys), k23 = _mm256_cmpeq_epi32(s23, keys);
  const __m256i anyKey = _mm256_or_si256(k01, k23);
  if (_mm256_testc_si256(_mm256_and_si256(s01, s23), alpha) && (!opaqueKey || _mm256_testz_si256(anyKey, anyKey))) {
    // Alpha 255 everywhere: (s * 255) >> 8 is s - 1 held at 0, and the destination is not read.
    StorePacked48(d, _mm256_shuffle_epi8(_mm256_subs_epu8(s01, one), pack), _mm256_shuffle_epi8(_mm256_subs_epu8(s23, one), pack));
    return;
  }
  if (_mm256_testc_si256(_mm256_and_si256(k01, k23), ones)) return;
  const __m256i dx01 = _mm256_shuffle_epi8(DestinationGroups(d, 0, 12), spread);
  const __m256i dx23 = _mm256_shuffle_epi8(DestinationGroups(d, 24, 32), spreadLast);
  // Most blended blocks hold no key pixel, which saves keeping them.
  if (_mm256_testz_si256(anyKey, anyKey)) {
    StorePacked48(d, _mm256_shuffle_epi8(BlendColours8(s01, dx01), pack), _mm256_shuffle_epi8(BlendColours8(s23, dx23), pack));
    return;
  }
  StorePacked48(d, Blend8(s01, dx01, keys), Blend8(s23, dx23, keys));
}

// Thirty-two pixels a step, tested on whole vectors: opaque pixels only (no destination read),
// key pixels only, or the blend; the 96 destination bytes are read as 16-byte groups of four
// pixels, the last one ending at the block's end.
ORVEX_AVX2 void AlphaRowAvx2(SpriteRows r, std::uint32_t key) {
  const __m256i keys = _mm256_set1_epi32(static_cast<int>(key));
  const __m256i alpha = _mm256_set1_epi32(static_cast<int>(0xFF000000u));
  const __m256i ones = _mm256_set1_epi32(-1);
  const __m256i one = _mm256_set1_epi8(1);
  const __m256i pack = _mm256_setr_epi8(0, 1, 2, 4, 5, 6, 8, 9, 10, 12, 13, 14, -1, -1, -1, -1, 0, 1, 2, 4, 5, 6, 8, 9, 10, 12, 13, 14,
                                        -1, -1, -1, -1);
  // A key of any other alpha cannot be among pixels that are all opaque, so their block needs
  // no key test.
  const bool opaqueKey = key >> 24 == 0xFF;
  int i = 0;
  for (; i + 32 <= r.count; i += 32) {
    const auto* s = reinterpret_cast<const __m256i*>(r.picture + 4 * i);
    const __m256i s0 = _mm256_loadu_si256(s), s1 = _mm256_loadu_si256(s + 1), s2 = _mm256_loadu_si256(s + 2), s3 = _mm256_loadu_si256(s + 3);
    std::uint8_t* d = r.destination + 3 * i;
    const __m256i solid = _mm256_and_si256(_mm256_and_si256(s0, s1), _mm256_and_si256(s2, s3));
    const auto keyed = [&]() ORVEX_AVX2 {
      return _mm256_or_si256(_mm256_or_si256(_mm256_cmpeq_epi32(s0, keys), _mm256_cmpeq_epi32(s1, keys)),
                             _mm256_or_si256(_mm256_cmpeq_epi32(s2, keys), _mm256_cmpeq_epi32(s3, keys)));
    };
    if (_mm256_testc_si256(solid, alpha) && (!opaqueKey || _mm256_testz_si256(keyed(), keyed()))) {
      // Alpha 255 everywhere: (s * 255) >> 8 is s - 1 held at 0, and the destination is not read.
      StorePacked96(d, _mm256_shuffle_epi8(_mm256_subs_epu8(s0, one), pack), _mm256_shuffle_epi8(_mm256_subs_epu8(s1, one), pack),
                    _mm256_shuffle_epi8(_mm256_subs_epu8(s2, one), pack), _mm256_shuffle_epi8(_mm256_subs_epu8(s3, one), pack));
      continue;
    }
    if (_mm256_testc_si256(_mm256_and_si256(_mm256_and_si256(_mm256_cmpeq_epi32(s0, keys), _mm256_cmpeq_epi32(s1, keys)),
                                            _mm256_and_si256(_mm256_cmpeq_epi32(s2, keys), _mm256_cmpeq_epi32(s3, keys))),
                           ones))
      continue;
    // A mixed block is worked as two halves: at an edge often only one of them needs the blend.
    AlphaBlock16(r.picture + 4 * i, d, keys, opaqueKey);
    AlphaBlock16(r.picture + 4 * i + 64, d + 48, keys, opaqueKey);
  }
  if (i + 16 <= r.count) {
    AlphaBlock16(r.picture + 4 * i, r.destination + 3 * i, keys, opaqueKey);
    i += 16;
  }
  _mm256_zeroupper();
  AlphaRowPlain(r, key, i);
}


#define ORVEX_AVX512 __attribute__((target("avx512f,avx512bw,bmi2")))

// 21 pixels (63 bytes) a step: a byte-equality mask says which pixels are the key and a masked
// store writes the others, so the destination is never read. A step of key pixels only stores
// nothing: even an empty masked store claims its cache lines. The row's end is one more step with
// masked loads. Rows too narrow for a whole block go this way.
ORVEX_AVX512 inline void StoreUnkeyed21(std::uint8_t* d, std::uint64_t live, __m512i v, __m512i k) {
  constexpr std::uint64_t kFirstBits = 0x1249249249249249ull;  // bit 3p for pixel p < 21
  const std::uint64_t eq = _mm512_cmpeq_epi8_mask(v, k);
  const std::uint64_t keyed = eq & (eq >> 1) & (eq >> 2) & kFirstBits;
  const std::uint64_t drawn = live & ~(keyed * 7);
  if (drawn != 0) _mm512_mask_storeu_epi8(d, drawn, v);
}

ORVEX_AVX512 void KeyedSteps21(SpriteRows r, const KeyPattern& pattern) {
  const __m512i k = _mm512_loadu_si512(pattern.bytes);
  constexpr std::uint64_t kStepBytes = (std::uint64_t{1} << 63) - 1;
  const std::size_t bytes = 3 * static_cast<std::size_t>(r.count);
  std::size_t o = 0;
  for (; o + 64 <= bytes; o += 63) StoreUnkeyed21(r.destination + o, kStepBytes, _mm512_loadu_si512(r.picture + o), k);
  if (o < bytes) {
    const std::uint64_t live = _bzhi_u64(~std::uint64_t{0}, static_cast<unsigned>(bytes - o));
    StoreUnkeyed21(r.destination + o, live, _mm512_maskz_loadu_epi8(live, r.picture + o), k);
  }
}

// The key pattern from its byte `phase` on: the pattern for a vector that starts that many bytes
// past a pixel boundary.
ORVEX_AVX512 inline __m512i KeyFrom(const KeyPattern& pattern, int phase) { return _mm512_loadu_si512(pattern.bytes + phase); }

// 64 pixels (192 bytes, three vectors) at a time, tested on whole masks as in the AVX2 blocks;
// only a block with both kinds of pixel works out its key pixels, and writes the others through
// masked stores.
ORVEX_AVX512 inline void KeyedBlock64(const std::uint8_t* picture, std::uint8_t* destination, __m512i k0, __m512i k1, __m512i k2) {
  const __m512i v0 = _mm512_loadu_si512(picture), v1 = _mm512_loadu_si512(picture + 64), v2 = _mm512_loadu_si512(picture + 128);
  const std::uint64_t e0 = _mm512_cmpeq_epi8_mask(v0, k0), e1 = _mm512_cmpeq_epi8_mask(v1, k1), e2 = _mm512_cmpeq_epi8_mask(v2, k2);
  if ((e0 | e1 | e2) == 0) {
    _mm512_storeu_si512(destination, v0);
    _mm512_storeu_si512(destination + 64, v1);
    _mm512_storeu_si512(destination + 128, v2);
    return;
  }
  if ((e0 & e1 & e2) == ~std::uint64_t{0}) return;
  // Bit 3p of the block is pixel p's first byte; in the three words those bits sit at 0 mod 3,
  // 2 mod 3 and 1 mod 3. A pixel is the key when its three bytes are, the next word lending the
  // bytes of a pixel that crosses into it; its key bytes spill over in the same way.
  const auto keyed = [](std::uint64_t e, std::uint64_t next, std::uint64_t firsts) {
    return e & (e >> 1 | next << 63) & (e >> 2 | next << 62) & firsts;
  };
  const std::uint64_t q0 = keyed(e0, e1, 0x9249249249249249ull), q1 = keyed(e1, e2, 0x4924924924924924ull), q2 = keyed(e2, 0, 0x2492492492492492ull);
  const auto spill = [](std::uint64_t q) { return q >> 63 | q >> 62; };
  _mm512_mask_storeu_epi8(destination, ~(q0 * 7), v0);
  _mm512_mask_storeu_epi8(destination + 64, ~(q1 * 7 | spill(q0)), v1);
  _mm512_mask_storeu_epi8(destination + 128, ~(q2 * 7 | spill(q1)), v2);
}

// As in the AVX2 rows, the row's last pixels are one more block ending at the row's end.
ORVEX_AVX512 void KeyedRow24Avx512(SpriteRows r, const KeyPattern& pattern) {
  if (r.count < 64) return KeyedSteps21(r, pattern);
  const __m512i k0 = KeyFrom(pattern, 0), k1 = KeyFrom(pattern, 1), k2 = KeyFrom(pattern, 2);
  int i = 0;
  for (; i + 64 <= r.count; i += 64) KeyedBlock64(r.picture + 3 * i, r.destination + 3 * i, k0, k1, k2);
  if (i < r.count) KeyedBlock64(r.picture + 3 * (r.count - 64), r.destination + 3 * (r.count - 64), k0, k1, k2);
}

// (s * a + d * (255 - a)) >> 8 in each byte of sixteen BGRA pixels over BGRx ones, by the
// multiply-add of BlendColours4. (Broadcasts and permutes here are the masked forms: GCC warns that the
// plain ones read an undefined vector.)
ORVEX_AVX512 inline __m512i BlendBytes16(__m512i s, __m512i dx) {
  const __m512i bias = _mm512_set1_epi8(-128);
  const __m512i complement = _mm512_set1_epi16(static_cast<short>(0xFF00));
  const __m512i sb = _mm512_xor_si512(s, bias), db = _mm512_xor_si512(dx, bias);
  const __m512i alphaLo = _mm512_maskz_broadcast_i32x4(0xFFFF, _mm_setr_epi8(3, 3, 3, 3, 3, 3, 3, 3, 7, 7, 7, 7, 7, 7, 7, 7));
  const __m512i alphaHi = _mm512_maskz_broadcast_i32x4(0xFFFF, _mm_setr_epi8(11, 11, 11, 11, 11, 11, 11, 11, 15, 15, 15, 15, 15, 15, 15, 15));
  const __m512i wLo = _mm512_xor_si512(_mm512_shuffle_epi8(s, alphaLo), complement);
  const __m512i wHi = _mm512_xor_si512(_mm512_shuffle_epi8(s, alphaHi), complement);
  const __m512i offset = _mm512_set1_epi16(255 * 128);
  const __m512i lo = _mm512_srli_epi16(_mm512_add_epi16(_mm512_maddubs_epi16(wLo, _mm512_unpacklo_epi8(sb, db)), offset), 8);
  const __m512i hi = _mm512_srli_epi16(_mm512_add_epi16(_mm512_maddubs_epi16(wHi, _mm512_unpackhi_epi8(sb, db)), offset), 8);
  return _mm512_packus_epi16(lo, hi);
}

// Sixty-four pixels (four vectors in, 192 bytes out as three whole vectors) a step, tested on
// masks as in the AVX2 blocks: opaque pixels only, key pixels only, or the blend. Each vector
// packs its sixteen pixels 12 bytes to a lane; two-source permutes gather them.
ORVEX_AVX512 int AlphaBlocks64(SpriteRows r, std::uint32_t key) {
  const __m512i keys = _mm512_set1_epi32(static_cast<int>(key));
  const __m512i alpha = _mm512_set1_epi32(static_cast<int>(0xFF000000u));
  const __m512i one = _mm512_set1_epi8(1);
  const __m512i pack = _mm512_maskz_broadcast_i32x4(0xFFFF, _mm_setr_epi8(0, 1, 2, 4, 5, 6, 8, 9, 10, 12, 13, 14, -1, -1, -1, -1));
  const __m512i spread = _mm512_maskz_broadcast_i32x4(0xFFFF, _mm_setr_epi8(0, 1, 2, -1, 3, 4, 5, -1, 6, 7, 8, -1, 9, 10, 11, -1));
  const __m512i spreadLanes = _mm512_setr_epi32(0, 1, 2, 0, 3, 4, 5, 0, 6, 7, 8, 0, 9, 10, 11, 0);
  // The last vector's 48 bytes are read as the 64 that end at the block's end.
  const __m512i spreadLastLanes = _mm512_setr_epi32(4, 5, 6, 0, 7, 8, 9, 0, 10, 11, 12, 0, 13, 14, 15, 0);
  const __m512i gather0 = _mm512_setr_epi32(0, 1, 2, 4, 5, 6, 8, 9, 10, 12, 13, 14, 16, 17, 18, 20);
  const __m512i gather1 = _mm512_setr_epi32(5, 6, 8, 9, 10, 12, 13, 14, 16, 17, 18, 20, 21, 22, 24, 25);
  const __m512i gather2 = _mm512_setr_epi32(10, 12, 13, 14, 16, 17, 18, 20, 21, 22, 24, 25, 26, 28, 29, 30);
  const bool opaqueKey = key >> 24 == 0xFF;
  const auto store = [&](std::uint8_t* d, __m512i p0, __m512i p1, __m512i p2, __m512i p3) ORVEX_AVX512 {
    p0 = _mm512_shuffle_epi8(p0, pack), p1 = _mm512_shuffle_epi8(p1, pack), p2 = _mm512_shuffle_epi8(p2, pack), p3 = _mm512_shuffle_epi8(p3, pack);
    _mm512_storeu_si512(d, _mm512_permutex2var_epi32(p0, gather0, p1));
    _mm512_storeu_si512(d + 64, _mm512_permutex2var_epi32(p1, gather1, p2));
    _mm512_storeu_si512(d + 128, _mm512_permutex2var_epi32(p2, gather2, p3));
  };
  int i = 0;
  for (; i + 64 <= r.count; i += 64) {
    const std::uint8_t* s = r.picture + 4 * i;
    const __m512i s0 = _mm512_loadu_si512(s), s1 = _mm512_loadu_si512(s + 64), s2 = _mm512_loadu_si512(s + 128), s3 = _mm512_loadu_si512(s + 192);
    std::uint8_t* d = r.destination + 3 * i;
    const __m512i solid = _mm512_and_si512(_mm512_and_si512(s0, s1), _mm512_and_si512(s2, s3));
    const __mmask16 k0 = _mm512_cmpeq_epi32_mask(s0, keys), k1 = _mm512_cmpeq_epi32_mask(s1, keys), k2 = _mm512_cmpeq_epi32_mask(s2, keys),
                    k3 = _mm512_cmpeq_epi32_mask(s3, keys);
    // A key of any other alpha cannot be among pixels that are all opaque.
    if (_mm512_cmpeq_epi32_mask(_mm512_and_si512(solid, alpha), alpha) == 0xFFFF && (!opaqueKey || (k0 | k1 | k2 | k3) == 0)) {
      // Alpha 255 everywhere: (s * 255) >> 8 is s - 1 held at 0, and the destination is not read.
      store(d, _mm512_subs_epu8(s0, one), _mm512_subs_epu8(s1, one), _mm512_subs_epu8(s2, one), _mm512_subs_epu8(s3, one));
      continue;
    }
    if ((k0 & k1 & k2 & k3) == 0xFFFF) continue;
    const auto over = [&](int at, __m512i lanes) ORVEX_AVX512 { return _mm512_shuffle_epi8(_mm512_maskz_permutexvar_epi32(0xFFFF, lanes, _mm512_loadu_si512(d + at)), spread); };
    const __m512i dx0 = over(0, spreadLanes), dx1 = over(48, spreadLanes), dx2 = over(96, spreadLanes), dx3 = over(128, spreadLastLanes);
    store(d, _mm512_mask_mov_epi32(BlendBytes16(s0, dx0), k0, dx0), _mm512_mask_mov_epi32(BlendBytes16(s1, dx1), k1, dx1),
          _mm512_mask_mov_epi32(BlendBytes16(s2, dx2), k2, dx2), _mm512_mask_mov_epi32(BlendBytes16(s3, dx3), k3, dx3));
  }
  return i;
}

// Sixteen pixels a step: BGRA in, three bytes a pixel out through a masked store that leaves the
// key pixels alone. Blocks with no key pixel to draw are skipped and blocks whose drawn pixels are
// all opaque need no destination read.
ORVEX_AVX512 void AlphaRowAvx512(SpriteRows r, std::uint32_t key) {
  const __m512i keys = _mm512_set1_epi32(static_cast<int>(key));
  const __m512i opaque = _mm512_set1_epi32(static_cast<int>(0xFF000000u));
  const __m512i one = _mm512_set1_epi8(1);
  const __m512i pack = _mm512_maskz_broadcast_i32x4(0xFFFF, _mm_setr_epi8(0, 1, 2, 4, 5, 6, 8, 9, 10, 12, 13, 14, -1, -1, -1, -1));
  const __m512i packLanes = _mm512_setr_epi32(0, 1, 2, 4, 5, 6, 8, 9, 10, 12, 13, 14, 0, 0, 0, 0);
  const __m512i spread = _mm512_maskz_broadcast_i32x4(0xFFFF, _mm_setr_epi8(0, 1, 2, -1, 3, 4, 5, -1, 6, 7, 8, -1, 9, 10, 11, -1));
  const __m512i spreadLanes = _mm512_setr_epi32(0, 1, 2, 0, 3, 4, 5, 0, 6, 7, 8, 0, 9, 10, 11, 0);
  constexpr std::uint64_t kFirstBits = 0x249249249249ull;  // bit 3p for pixel p < 16
  // Sixteen pixels a step after the whole blocks.
  for (int i = AlphaBlocks64(r, key); i < r.count; i += 16) {
    const unsigned n = static_cast<unsigned>(std::min(16, r.count - i));
    const __mmask16 live = static_cast<__mmask16>(_bzhi_u32(0xFFFFu, n));
    // Whole blocks load plainly; only the row's end needs the mask.
    const __m512i s = n == 16 ? _mm512_loadu_si512(r.picture + 4 * i) : _mm512_maskz_loadu_epi32(live, r.picture + 4 * i);
    const __mmask16 draw = live & ~_mm512_cmpeq_epi32_mask(s, keys);
    if (draw == 0) continue;
    std::uint8_t* d = r.destination + 3 * i;
    __m512i out;
    if ((_mm512_cmpeq_epi32_mask(_mm512_and_si512(s, opaque), opaque) & draw) == draw) {
      // Alpha 255: (s * 255) >> 8 is s - 1 held at 0, whatever the destination.
      out = _mm512_subs_epu8(s, one);
    } else {
      const __m512i packed = _mm512_maskz_loadu_epi8(_bzhi_u64(~std::uint64_t{0}, 3 * n), d);
      const __m512i dx = _mm512_shuffle_epi8(_mm512_maskz_permutexvar_epi32(0xFFFF, spreadLanes, packed), spread);
      out = BlendBytes16(s, dx);
    }
    const __m512i packed = _mm512_maskz_permutexvar_epi32(0xFFFF, packLanes, _mm512_shuffle_epi8(out, pack));
    _mm512_mask_storeu_epi8(d, _pdep_u64(draw, kFirstBits) * 7, packed);
  }
}

SpritePath BestSpritePath() {
  static const SpritePath path = __builtin_cpu_supports("avx512bw") && __builtin_cpu_supports("bmi2") ? SpritePath::Avx512
                                 : __builtin_cpu_supports("avx2")                                     ? SpritePath::Avx2
                                 : __builtin_cpu_supports("ssse3")                                    ? SpritePath::Ssse3
                                                                                                      : SpritePath::Plain;
  return path;
}

void KeyedRow24(SpriteRows r, const KeyPattern& pattern, SpritePath path) {
  switch (path) {
    case SpritePath::Avx512: return KeyedRow24Avx512(r, pattern);
    case SpritePath::Avx2: return KeyedRow24Avx2(r, pattern);
    case SpritePath::Ssse3: return KeyedRow24Ssse3(r, pattern);
    case SpritePath::Plain: break;
  }
  KeyedRow24Plain(r, pattern.key(), 0);
}
void AlphaRow(SpriteRows r, std::uint32_t key, SpritePath path) {
  switch (path) {
    case SpritePath::Avx512: return AlphaRowAvx512(r, key);
    case SpritePath::Avx2: return AlphaRowAvx2(r, key);
    case SpritePath::Ssse3: return AlphaRowSsse3(r, key);
    case SpritePath::Plain: break;
  }
  AlphaRowPlain(r, key, 0);
}
#else
SpritePath BestSpritePath() { return SpritePath::Plain; }
void KeyedRow24(SpriteRows r, const KeyPattern& pattern, SpritePath) { KeyedRow24Plain(r, pattern.key(), 0); }
void AlphaRow(SpriteRows r, std::uint32_t key, SpritePath) { AlphaRowPlain(r, key, 0); }
#endif

}  // namespace

std::vector<SpritePath> AvailableSpritePaths() {
  std::vector<SpritePath> paths;
  for (SpritePath p = BestSpritePath();; p = static_cast<SpritePath>(static_cast<int>(p) - 1)) {
    paths.push_back(p);
    if (p == SpritePath::Plain) return paths;
  }
}

void DrawSprite(CDib& destination, const CDib& picture, int centreX) { DrawSprite(destination, picture, centreX, BestSpritePath()); }

void DrawSprite(CDib& destination, const CDib& picture, int centreX, SpritePath path) {
  if (picture.IsEmpty() || !picture.HasWholeRows() || destination.bitsPerPixel() != 24 || !destination.HasWholeRows()) return;
  const int bpp = picture.bitsPerPixel();
  if (bpp != 24 && bpp != 32) {
    // Palette and 16-bit pictures have no three colour bytes per pixel to copy: they are drawn as
    // 24 bits with their colour key, grey with alpha as 32 bits with its alpha.
    CDib converted;
    const int result = picture.HasGreyAlphaPixels() ? converted.CreateAt32Bits(picture) : converted.CreateAt24Bits(picture);
    if (result == 0) DrawSprite(destination, converted, centreX, path);
    return;
  }
  const int bytes = bpp / 8;
  const int width = picture.width();
  const int height = picture.height();
  // In 64 bits: a centre read from a save file may lie anywhere in the 32-bit range.
  const std::int64_t left = std::int64_t{centreX} - width / 2;
  const int top = destination.height() - height;
  const auto c0 = static_cast<int>(std::clamp<std::int64_t>(-left, 0, width));
  const auto c1 = static_cast<int>(std::clamp<std::int64_t>(destination.width() - left, 0, width));
  const int r0 = std::max(0, -top);
  const int r1 = std::min(height, destination.height() - top);
  if (c0 >= c1 || r0 >= r1) return;

  const std::uint8_t* base = picture.pixels();
  std::uint8_t key[4] = {0, 0, 0, 0};
  std::memcpy(key, base + picture.PixelOffset(0, 0), static_cast<std::size_t>(bytes));
  std::uint32_t key32;
  std::memcpy(&key32, key, 4);
  const KeyPattern pattern(key);
  // Rows are stored bottom-up; they are drawn from the lowest address up, the order the
  // processor's prefetchers follow best (each row is drawn on its own, so the order changes
  // nothing else).
  std::size_t pictureOffset = picture.PixelOffset(c0, r1 - 1);
  std::size_t destinationOffset = destination.PixelOffset(static_cast<int>(left + c0), top + r1 - 1);
  for (int row = r0; row < r1; ++row, pictureOffset += picture.stride(), destinationOffset += destination.stride()) {
    const SpriteRows r{base + pictureOffset, destination.pixels() + destinationOffset, c1 - c0};
    if (bytes == 3) {
      KeyedRow24(r, pattern, path);
    } else {
      AlphaRow(r, key32, path);
    }
  }
}
