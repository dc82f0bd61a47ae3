// The per-byte arithmetic of the cross-fade, the fade-out, the two-step stripe and the blended
// pixels of character sprites: a plain version and vector versions (SSE2, and AVX2 and AVX-512
// where the processor has them) that give the same bytes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

struct BlendKernels {
  // out[i] = (a[i] * ((1 << shift) - w) + b[i] * w) >> shift, with 0 <= w <= 1 << shift <= 256.
  void (*crossFade)(std::uint8_t* out, const std::uint8_t* a, const std::uint8_t* b, std::size_t n, unsigned w, unsigned shift);
  // out[i] = (in[i] * w) >> shift, with 0 <= w <= 1 << shift <= 256; out may be in.
  void (*scale)(std::uint8_t* out, const std::uint8_t* in, std::size_t n, unsigned w, unsigned shift);
  // out[i] = (a[i] >> 1) + (b[i] >> 1); out may be a or b.
  void (*halves)(std::uint8_t* out, const std::uint8_t* a, const std::uint8_t* b, std::size_t n);
  // out[i] = (share[i] + out[i] * weight[i]) >> 8, with share[i] + 255 * weight[i] < 65536: a
  // premultiplied picture over the destination.
  void (*over)(std::uint8_t* out, const std::uint16_t* share, const std::uint16_t* weight, std::size_t n);
};

const BlendKernels& PlainBlendKernels();
const BlendKernels& Sse2BlendKernels();
// Null when the processor lacks AVX2.
const BlendKernels* Avx2BlendKernels();
// Null when the processor lacks AVX-512 (BW).
const BlendKernels* Avx512BlendKernels();
// The widest vector kernels this processor runs: the program's path.
const BlendKernels& BestBlendKernels();

// A path by the name the benchmarks and tests report it under.
struct BlendPath {
  const char* name;
  const BlendKernels* kernels;
};
// Every path this processor runs, from the plain one to the widest.
std::vector<BlendPath> BlendPaths();
