// Plain and vector blend kernels; each vector loop leaves its tail to the plain loop.
#include "display/blendkernels.h"

#include <cstring>

#if defined(__x86_64__) || defined(__i386__)
// Left undefined on other processors, where #if reads it as 0 and drops the vector code.
#define ORVEX_X86 1
#include <immintrin.h>
#endif

namespace {

// The two weights add up to 1 << shift, so equal input bytes come back unchanged and no result
// passes 255. With shift 8, w 64, a 100 and b 200: wa is 192, and (19200 + 12800) >> 8 gives 125.
// The shift rounds down, and the vector versions must do the same to give equal bytes.
void CrossFadePlain(std::uint8_t* out, const std::uint8_t* a, const std::uint8_t* b, std::size_t n, unsigned w, unsigned shift) {
  const unsigned wa = (1u << shift) - w;
  for (std::size_t i = 0; i < n; ++i) out[i] = static_cast<std::uint8_t>((a[i] * wa + b[i] * w) >> shift);
}

void ScalePlain(std::uint8_t* out, const std::uint8_t* in, std::size_t n, unsigned w, unsigned shift) {
  for (std::size_t i = 0; i < n; ++i) out[i] = static_cast<std::uint8_t>((in[i] * w) >> shift);
}

// Eight bytes to a 64-bit word, whatever the byte order: the mask clears the bit each byte takes
// from its neighbour in the shift, and no byte's sum (at most 254) carries into the next. A
// byte at a time the two-step stripe's first frame took twice as long as its other frames.
void HalvesPlain(std::uint8_t* out, const std::uint8_t* a, const std::uint8_t* b, std::size_t n) {
  constexpr std::uint64_t kLow7 = 0x7F7F7F7F7F7F7F7Full;
  std::size_t i = 0;
  for (; i + 8 <= n; i += 8) {
    std::uint64_t x, y;
    std::memcpy(&x, a + i, 8);
    std::memcpy(&y, b + i, 8);
    const std::uint64_t sum = ((x >> 1) & kLow7) + ((y >> 1) & kLow7);
    std::memcpy(out + i, &sum, 8);
  }
  for (; i < n; ++i) out[i] = static_cast<std::uint8_t>((a[i] >> 1) + (b[i] >> 1));
}

void OverPlain(std::uint8_t* out, const std::uint16_t* share, const std::uint16_t* weight, std::size_t n) {
  for (std::size_t i = 0; i < n; ++i) out[i] = static_cast<std::uint8_t>((share[i] + out[i] * weight[i]) >> 8);
}

#if ORVEX_X86
// Products stay below 2^16 (255 x 256), so 16-bit lanes hold them exactly.
void CrossFadeSse2(std::uint8_t* out, const std::uint8_t* a, const std::uint8_t* b, std::size_t n, unsigned w, unsigned shift) {
  const __m128i zero = _mm_setzero_si128();
  const __m128i wa = _mm_set1_epi16(static_cast<short>((1u << shift) - w));
  const __m128i wb = _mm_set1_epi16(static_cast<short>(w));
  const __m128i count = _mm_cvtsi32_si128(static_cast<int>(shift));
  std::size_t i = 0;
  for (; i + 16 <= n; i += 16) {
    const __m128i va = _mm_loadu_si128(reinterpret_cast<const __m128i*>(a + i));
    const __m128i vb = _mm_loadu_si128(reinterpret_cast<const __m128i*>(b + i));
    const __m128i lo = _mm_add_epi16(_mm_mullo_epi16(_mm_unpacklo_epi8(va, zero), wa), _mm_mullo_epi16(_mm_unpacklo_epi8(vb, zero), wb));
    const __m128i hi = _mm_add_epi16(_mm_mullo_epi16(_mm_unpackhi_epi8(va, zero), wa), _mm_mullo_epi16(_mm_unpackhi_epi8(vb, zero), wb));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i), _mm_packus_epi16(_mm_srl_epi16(lo, count), _mm_srl_epi16(hi, count)));
  }
  CrossFadePlain(out + i, a + i, b + i, n - i, w, shift);
}

void ScaleSse2(std::uint8_t* out, const std::uint8_t* in, std::size_t n, unsigned w, unsigned shift) {
  const __m128i zero = _mm_setzero_si128();
  const __m128i vw = _mm_set1_epi16(static_cast<short>(w));
  const __m128i count = _mm_cvtsi32_si128(static_cast<int>(shift));
  std::size_t i = 0;
  // A block is loaded whole before its result is stored at the same index, which is what lets out
  // be the same buffer as in.
  for (; i + 16 <= n; i += 16) {
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in + i));
    const __m128i lo = _mm_srl_epi16(_mm_mullo_epi16(_mm_unpacklo_epi8(v, zero), vw), count);
    const __m128i hi = _mm_srl_epi16(_mm_mullo_epi16(_mm_unpackhi_epi8(v, zero), vw), count);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i), _mm_packus_epi16(lo, hi));
  }
  ScalePlain(out + i, in + i, n - i, w, shift);
}

// Bytes have no shift of their own: a 16-bit shift brings each word's high bit into its low byte,
// which the mask clears.
void HalvesSse2(std::uint8_t* out, const std::uint8_t* a, const std::uint8_t* b, std::size_t n) {
  const __m128i low7 = _mm_set1_epi8(0x7F);
  std::size_t i = 0;
  for (; i + 16 <= n; i += 16) {
    const __m128i va = _mm_and_si128(_mm_srli_epi16(_mm_loadu_si128(reinterpret_cast<const __m128i*>(a + i)), 1), low7);
    const __m128i vb = _mm_and_si128(_mm_srli_epi16(_mm_loadu_si128(reinterpret_cast<const __m128i*>(b + i)), 1), low7);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i), _mm_add_epi8(va, vb));
  }
  HalvesPlain(out + i, a + i, b + i, n - i);
}

void OverSse2(std::uint8_t* out, const std::uint16_t* share, const std::uint16_t* weight, std::size_t n) {
  const __m128i zero = _mm_setzero_si128();
  std::size_t i = 0;
  for (; i + 16 <= n; i += 16) {
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(out + i));
    const auto words = [&](__m128i bytes, std::size_t at) {
      const __m128i w = _mm_loadu_si128(reinterpret_cast<const __m128i*>(weight + at));
      const __m128i s = _mm_loadu_si128(reinterpret_cast<const __m128i*>(share + at));
      return _mm_srli_epi16(_mm_add_epi16(_mm_mullo_epi16(bytes, w), s), 8);
    };
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i), _mm_packus_epi16(words(_mm_unpacklo_epi8(v, zero), i), words(_mm_unpackhi_epi8(v, zero), i + 8)));
  }
  OverPlain(out + i, share + i, weight + i, n - i);
}

// Unpacking and packing both work within 128-bit lanes, so the byte order comes back unchanged.
// With both weights even the sum shifts down without changing the result; once the weights fit
// signed bytes (their sum at most 128), one multiply-add per byte pair does the blend.
__attribute__((target("avx2"))) void CrossFadeAvx2(std::uint8_t* out, const std::uint8_t* a, const std::uint8_t* b, std::size_t n,
                                                   unsigned w, unsigned shift) {
  // Halving both weights and lowering the shift by one divides sum and divisor alike. With shift 8
  // and w 64 the weights go from 192 and 64 to 3 and 1, and s from 8 to 2; bytes 100 and 200 still
  // give 500 >> 2 = 125.
  unsigned wa = (1u << shift) - w, wb = w, s = shift;
  while (s > 0 && ((wa | wb) & 1) == 0) wa >>= 1, wb >>= 1, --s;
  std::size_t i = 0;
  const __m128i count = _mm_cvtsi32_si128(static_cast<int>(s));
  // The weights still add up to 1 << s, so this means s <= 7. At a sum of 128 both are odd, or
  // they would have been halved again, so neither exceeds 127. Pair sums reach at most 255 x 128 =
  // 32640, below the point where the multiply-add saturates.
  if (wa + wb <= 128) {
    // The weight of a sits in the low byte and that of b in the high byte, matching the a, b order
    // that the unpacking below produces.
    const __m256i weights = _mm256_set1_epi16(static_cast<short>(wa | wb << 8));
    for (; i + 32 <= n; i += 32) {
      const __m256i va = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(a + i));
      const __m256i vb = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(b + i));
      const __m256i lo = _mm256_maddubs_epi16(_mm256_unpacklo_epi8(va, vb), weights);
      const __m256i hi = _mm256_maddubs_epi16(_mm256_unpackhi_epi8(va, vb), weights);
      _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + i),
                          _mm256_packus_epi16(_mm256_srl_epi16(lo, count), _mm256_srl_epi16(hi, count)));
    }
  } else {
    // Reached when the weights still add up to 256, as with shift 8 and an odd w.
    const __m256i zero = _mm256_setzero_si256();
    const __m256i vwa = _mm256_set1_epi16(static_cast<short>(wa));
    const __m256i vwb = _mm256_set1_epi16(static_cast<short>(wb));
    for (; i + 32 <= n; i += 32) {
      const __m256i va = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(a + i));
      const __m256i vb = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(b + i));
      const __m256i lo = _mm256_add_epi16(_mm256_mullo_epi16(_mm256_unpacklo_epi8(va, zero), vwa),
                                          _mm256_mullo_epi16(_mm256_unpacklo_epi8(vb, zero), vwb));
      const __m256i hi = _mm256_add_epi16(_mm256_mullo_epi16(_mm256_unpackhi_epi8(va, zero), vwa),
                                          _mm256_mullo_epi16(_mm256_unpackhi_epi8(vb, zero), vwb));
      _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + i),
                          _mm256_packus_epi16(_mm256_srl_epi16(lo, count), _mm256_srl_epi16(hi, count)));
    }
  }
  // The tail is legacy-SSE code, which would wait on dirty upper halves at every instruction.
  _mm256_zeroupper();
  // Takes the unreduced w and shift, from which the callee derives its own weights. Up to 31 bytes
  // remain: one 16-byte step at most, then the plain loop.
  CrossFadeSse2(out + i, a + i, b + i, n - i, w, shift);
}

__attribute__((target("avx2"))) void ScaleAvx2(std::uint8_t* out, const std::uint8_t* in, std::size_t n, unsigned w, unsigned shift) {
  const __m256i zero = _mm256_setzero_si256();
  const __m256i vw = _mm256_set1_epi16(static_cast<short>(w));
  const __m128i count = _mm_cvtsi32_si128(static_cast<int>(shift));
  std::size_t i = 0;
  for (; i + 32 <= n; i += 32) {
    const __m256i v = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(in + i));
    const __m256i lo = _mm256_srl_epi16(_mm256_mullo_epi16(_mm256_unpacklo_epi8(v, zero), vw), count);
    const __m256i hi = _mm256_srl_epi16(_mm256_mullo_epi16(_mm256_unpackhi_epi8(v, zero), vw), count);
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + i), _mm256_packus_epi16(lo, hi));
  }
  _mm256_zeroupper();
  ScaleSse2(out + i, in + i, n - i, w, shift);
}

__attribute__((target("avx2"))) void HalvesAvx2(std::uint8_t* out, const std::uint8_t* a, const std::uint8_t* b, std::size_t n) {
  const __m256i low7 = _mm256_set1_epi8(0x7F);
  std::size_t i = 0;
  for (; i + 32 <= n; i += 32) {
    const __m256i va = _mm256_and_si256(_mm256_srli_epi16(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(a + i)), 1), low7);
    const __m256i vb = _mm256_and_si256(_mm256_srli_epi16(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(b + i)), 1), low7);
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + i), _mm256_add_epi8(va, vb));
  }
  _mm256_zeroupper();
  HalvesSse2(out + i, a + i, b + i, n - i);
}

// Sixteen bytes widened to words in order; the pack works within lanes, so its quarters are put
// back in order.
__attribute__((target("avx2"))) void OverAvx2(std::uint8_t* out, const std::uint16_t* share, const std::uint16_t* weight, std::size_t n) {
  const auto words = [&](std::size_t at) __attribute__((target("avx2"))) {
    const __m256i v = _mm256_cvtepu8_epi16(_mm_loadu_si128(reinterpret_cast<const __m128i*>(out + at)));
    const __m256i w = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(weight + at));
    const __m256i s = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(share + at));
    return _mm256_srli_epi16(_mm256_add_epi16(_mm256_mullo_epi16(v, w), s), 8);
  };
  std::size_t i = 0;
  for (; i + 32 <= n; i += 32) {
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + i), _mm256_permute4x64_epi64(_mm256_packus_epi16(words(i), words(i + 16)), 0xD8));
  }
  _mm256_zeroupper();
  OverSse2(out + i, share + i, weight + i, n - i);
}

#define ORVEX_AVX512 __attribute__((target("avx512f,avx512bw")))

// The AVX2 rules on 64 bytes a step.
ORVEX_AVX512 void CrossFadeAvx512(std::uint8_t* out, const std::uint8_t* a, const std::uint8_t* b, std::size_t n, unsigned w,
                                  unsigned shift) {
  unsigned wa = (1u << shift) - w, wb = w, s = shift;
  while (s > 0 && ((wa | wb) & 1) == 0) wa >>= 1, wb >>= 1, --s;
  std::size_t i = 0;
  const __m128i count = _mm_cvtsi32_si128(static_cast<int>(s));
  if (wa + wb <= 128) {
    const __m512i weights = _mm512_set1_epi16(static_cast<short>(wa | wb << 8));
    for (; i + 64 <= n; i += 64) {
      const __m512i va = _mm512_loadu_si512(a + i), vb = _mm512_loadu_si512(b + i);
      const __m512i lo = _mm512_maddubs_epi16(_mm512_unpacklo_epi8(va, vb), weights);
      const __m512i hi = _mm512_maddubs_epi16(_mm512_unpackhi_epi8(va, vb), weights);
      _mm512_storeu_si512(out + i, _mm512_packus_epi16(_mm512_srl_epi16(lo, count), _mm512_srl_epi16(hi, count)));
    }
  } else {
    const __m512i zero = _mm512_setzero_si512();
    const __m512i vwa = _mm512_set1_epi16(static_cast<short>(wa)), vwb = _mm512_set1_epi16(static_cast<short>(wb));
    for (; i + 64 <= n; i += 64) {
      const __m512i va = _mm512_loadu_si512(a + i), vb = _mm512_loadu_si512(b + i);
      const __m512i lo = _mm512_add_epi16(_mm512_mullo_epi16(_mm512_unpacklo_epi8(va, zero), vwa), _mm512_mullo_epi16(_mm512_unpacklo_epi8(vb, zero), vwb));
      const __m512i hi = _mm512_add_epi16(_mm512_mullo_epi16(_mm512_unpackhi_epi8(va, zero), vwa), _mm512_mullo_epi16(_mm512_unpackhi_epi8(vb, zero), vwb));
      _mm512_storeu_si512(out + i, _mm512_packus_epi16(_mm512_srl_epi16(lo, count), _mm512_srl_epi16(hi, count)));
    }
  }
  _mm256_zeroupper();
  CrossFadeSse2(out + i, a + i, b + i, n - i, w, shift);
}

ORVEX_AVX512 void ScaleAvx512(std::uint8_t* out, const std::uint8_t* in, std::size_t n, unsigned w, unsigned shift) {
  const __m512i zero = _mm512_setzero_si512();
  const __m512i vw = _mm512_set1_epi16(static_cast<short>(w));
  const __m128i count = _mm_cvtsi32_si128(static_cast<int>(shift));
  std::size_t i = 0;
  for (; i + 64 <= n; i += 64) {
    const __m512i v = _mm512_loadu_si512(in + i);
    const __m512i lo = _mm512_srl_epi16(_mm512_mullo_epi16(_mm512_unpacklo_epi8(v, zero), vw), count);
    const __m512i hi = _mm512_srl_epi16(_mm512_mullo_epi16(_mm512_unpackhi_epi8(v, zero), vw), count);
    _mm512_storeu_si512(out + i, _mm512_packus_epi16(lo, hi));
  }
  _mm256_zeroupper();
  ScaleSse2(out + i, in + i, n - i, w, shift);
}

ORVEX_AVX512 void HalvesAvx512(std::uint8_t* out, const std::uint8_t* a, const std::uint8_t* b, std::size_t n) {
  const __m512i low7 = _mm512_set1_epi8(0x7F);
  std::size_t i = 0;
  for (; i + 64 <= n; i += 64) {
    const __m512i va = _mm512_and_si512(_mm512_srli_epi16(_mm512_loadu_si512(a + i), 1), low7);
    const __m512i vb = _mm512_and_si512(_mm512_srli_epi16(_mm512_loadu_si512(b + i), 1), low7);
    _mm512_storeu_si512(out + i, _mm512_add_epi8(va, vb));
  }
  _mm256_zeroupper();
  HalvesSse2(out + i, a + i, b + i, n - i);
}

// Thirty-two bytes a step, the last step masked: a sprite's blended runs are mostly short. (The
// masked forms of the extract and the narrowing store: GCC warns that the plain ones read an
// undefined vector.)
ORVEX_AVX512 void OverAvx512(std::uint8_t* out, const std::uint16_t* share, const std::uint16_t* weight, std::size_t n) {
  for (std::size_t i = 0; i < n; i += 32) {
    const __mmask32 live = n - i >= 32 ? ~__mmask32{0} : static_cast<__mmask32>((1u << (n - i)) - 1);
    const __m512i v = _mm512_cvtepu8_epi16(_mm512_maskz_extracti64x4_epi64(0xF, _mm512_maskz_loadu_epi8(live, out + i), 0));
    const __m512i w = _mm512_maskz_loadu_epi16(live, weight + i), s = _mm512_maskz_loadu_epi16(live, share + i);
    _mm512_mask_cvtepi16_storeu_epi8(out + i, live, _mm512_srli_epi16(_mm512_add_epi16(_mm512_mullo_epi16(v, w), s), 8));
  }
  _mm256_zeroupper();
}

constexpr BlendKernels kSse2{CrossFadeSse2, ScaleSse2, HalvesSse2, OverSse2};
constexpr BlendKernels kAvx512{CrossFadeAvx512, ScaleAvx512, HalvesAvx512, OverAvx512};
constexpr BlendKernels kAvx2{CrossFadeAvx2, ScaleAvx2, HalvesAvx2, OverAvx2};
#endif

constexpr BlendKernels kPlain{CrossFadePlain, ScalePlain, HalvesPlain, OverPlain};

}  // namespace

const BlendKernels& PlainBlendKernels() { return kPlain; }
#if ORVEX_X86
const BlendKernels& Sse2BlendKernels() { return kSse2; }
const BlendKernels* Avx2BlendKernels() { return __builtin_cpu_supports("avx2") ? &kAvx2 : nullptr; }
const BlendKernels* Avx512BlendKernels() { return __builtin_cpu_supports("avx512bw") ? &kAvx512 : nullptr; }
#else
// Elsewhere the plain loops stand in (HasMmx is false there, so they are not chosen).
const BlendKernels& Sse2BlendKernels() { return kPlain; }
const BlendKernels* Avx2BlendKernels() { return nullptr; }
const BlendKernels* Avx512BlendKernels() { return nullptr; }
#endif

std::vector<BlendPath> BlendPaths() {
  std::vector<BlendPath> paths{{"plain", &PlainBlendKernels()}};
#if ORVEX_X86
  paths.push_back({"SSE2", &Sse2BlendKernels()});
#endif
  if (const BlendKernels* avx2 = Avx2BlendKernels()) paths.push_back({"AVX2", avx2});
  if (const BlendKernels* avx512 = Avx512BlendKernels()) paths.push_back({"AVX-512", avx512});
  return paths;
}

const BlendKernels& BestBlendKernels() {
  static const BlendKernels& best = *BlendPaths().back().kernels;
  return best;
}
