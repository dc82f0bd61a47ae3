// Plain and vector pixel conversions; the SSSE3 and AVX2 loops leave their tails to a narrower
// loop, the AVX-512 one masks its last steps.
#include "platform/sdl/pixelkernels.h"

#include <algorithm>

#if defined(__x86_64__) || defined(__i386__)
#define ORVEX_X86 1
#include <immintrin.h>
#endif

namespace platform {

namespace {

void ToXrgbPlain(std::uint32_t* out, const std::uint8_t* in, std::size_t n) {
  for (std::size_t i = 0; i < n; ++i, in += 3) {
    out[i] = 0xFF000000u | (std::uint32_t{in[2]} << 16) | (std::uint32_t{in[1]} << 8) | in[0];
  }
}

#if ORVEX_X86
// Four 3-byte pixels in the low 12 bytes of a register become four 4-byte ones; the fourth byte
// comes out zero and takes the alpha from an or.
#define ORVEX_SPREAD 0, 1, 2, -1, 3, 4, 5, -1, 6, 7, 8, -1, 9, 10, 11, -1

inline __m128i Load16(const std::uint8_t* p) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p)); }

__attribute__((target("ssse3"))) inline void PutFour(std::uint32_t* out, __m128i four) {
  const __m128i spread = _mm_setr_epi8(ORVEX_SPREAD);
  const __m128i alpha = _mm_set1_epi32(static_cast<int>(0xFF000000u));
  _mm_storeu_si128(reinterpret_cast<__m128i*>(out), _mm_or_si128(_mm_shuffle_epi8(four, spread), alpha));
}

__attribute__((target("ssse3"))) void ToXrgbSsse3(std::uint32_t* out, const std::uint8_t* in, std::size_t n) {
  std::size_t i = 0;
  // Sixteen pixels are exactly three loads; the byte shifts line each group of four up at the bottom.
  for (; i + 16 <= n; i += 16) {
    const std::uint8_t* p = in + 3 * i;
    const __m128i a = Load16(p);
    const __m128i b = Load16(p + 16);
    const __m128i c = Load16(p + 32);
    PutFour(out + i, a);
    PutFour(out + i + 4, _mm_alignr_epi8(b, a, 12));
    PutFour(out + i + 8, _mm_alignr_epi8(c, b, 8));
    PutFour(out + i + 12, _mm_srli_si128(c, 4));
  }
  ToXrgbPlain(out + i, in + 3 * i, n - i);
}

// A move across the halves gives each 128-bit half its own group of four, as the byte shuffle
// stays within halves.
__attribute__((target("avx2"))) void ToXrgbAvx2(std::uint32_t* out, const std::uint8_t* in, std::size_t n) {
  const __m256i spread = _mm256_setr_epi8(ORVEX_SPREAD, ORVEX_SPREAD);
  const __m256i alpha = _mm256_set1_epi32(static_cast<int>(0xFF000000u));
  const __m256i lanes = _mm256_setr_epi32(0, 1, 2, 3, 3, 4, 5, 6);
  std::size_t i = 0;
  // The second load reads 32 bytes from pixel 8 on: 19 pixels' bytes must be there.
  for (; i + 19 <= n; i += 16) {
    const std::uint8_t* p = in + 3 * i;
    const __m256i lo = _mm256_permutevar8x32_epi32(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(p)), lanes);
    const __m256i hi = _mm256_permutevar8x32_epi32(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(p + 24)), lanes);
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + i), _mm256_or_si256(_mm256_shuffle_epi8(lo, spread), alpha));
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + i + 8), _mm256_or_si256(_mm256_shuffle_epi8(hi, spread), alpha));
  }
  // GCC leaves this out before the jump to the tail's loop; without it every SSE instruction of
  // that loop and of the caller's code after it runs slowly on the upper halves left in use.
  _mm256_zeroupper();
  ToXrgbSsse3(out + i, in + 3 * i, n - i);
}

// Sixteen pixels a step: their 48 bytes loaded, the groups of four moved each into its own
// 128-bit lane, then the in-lane shuffle. Near the row's end the load and the store are masked to
// stay inside it (a masked load is slower: the rest of the row takes whole ones). The zero-masked
// forms with every lane kept spare GCC 12's headers a false uninitialised-value warning.
__attribute__((target("avx512f,avx512bw"))) void ToXrgbAvx512(std::uint32_t* out, const std::uint8_t* in, std::size_t n) {
  const __m512i lanes = _mm512_setr_epi32(0, 1, 2, 3, 3, 4, 5, 6, 6, 7, 8, 9, 9, 10, 11, 12);
  const __m512i spread = _mm512_maskz_broadcast_i32x4(0xFFFF, _mm_setr_epi8(ORVEX_SPREAD));
  const __m512i alpha = _mm512_set1_epi32(static_cast<int>(0xFF000000u));
  for (std::size_t i = 0; i < n; i += 16) {
    const std::size_t count = std::min<std::size_t>(16, n - i);
    // A whole 64-byte load needs 22 pixels' bytes.
    const __m512i bytes = n - i >= 22 ? _mm512_loadu_si512(in + 3 * i) : _mm512_maskz_loadu_epi8((__mmask64{1} << (3 * count)) - 1, in + 3 * i);
    const __m512i pixels = _mm512_or_si512(_mm512_shuffle_epi8(_mm512_maskz_permutexvar_epi32(0xFFFF, lanes, bytes), spread), alpha);
    if (count == 16) {
      _mm512_storeu_si512(out + i, pixels);
    } else {
      _mm512_mask_storeu_epi32(out + i, static_cast<__mmask16>((1u << count) - 1), pixels);
    }
  }
}
#undef ORVEX_SPREAD

constexpr PixelKernels kSsse3{"SSSE3", ToXrgbSsse3};
constexpr PixelKernels kAvx2{"AVX2", ToXrgbAvx2};
constexpr PixelKernels kAvx512{"AVX-512", ToXrgbAvx512};
#endif

constexpr PixelKernels kPlain{"plain", ToXrgbPlain};

}  // namespace

const PixelKernels& PlainPixelKernels() { return kPlain; }
#if ORVEX_X86
const PixelKernels* Ssse3PixelKernels() { return __builtin_cpu_supports("ssse3") ? &kSsse3 : nullptr; }
const PixelKernels* Avx2PixelKernels() { return __builtin_cpu_supports("avx2") ? &kAvx2 : nullptr; }
const PixelKernels* Avx512PixelKernels() { return __builtin_cpu_supports("avx512bw") ? &kAvx512 : nullptr; }
#else
const PixelKernels* Ssse3PixelKernels() { return nullptr; }
const PixelKernels* Avx2PixelKernels() { return nullptr; }
const PixelKernels* Avx512PixelKernels() { return nullptr; }
#endif

const PixelKernels& BestPixelKernels() {
  static const PixelKernels& best = Avx512PixelKernels()   ? *Avx512PixelKernels()
                                    : Avx2PixelKernels()   ? *Avx2PixelKernels()
                                    : Ssse3PixelKernels()  ? *Ssse3PixelKernels()
                                                           : kPlain;
  return best;
}

}  // namespace platform
