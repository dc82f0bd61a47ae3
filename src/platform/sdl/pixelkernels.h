// The conversion of the engine's 3-byte pixels to the 4-byte ones the window's texture takes: a
// plain version and vector versions (SSSE3, and AVX2 and AVX-512 where the processor has them)
// that give the same bytes.
#pragma once

#include <cstddef>
#include <cstdint>

namespace platform {

struct PixelKernels {
  const char* name;
  // out[i] = 0xFF000000 | red << 16 | green << 8 | blue of the i-th blue-green-red triple of in.
  void (*toXrgb)(std::uint32_t* out, const std::uint8_t* in, std::size_t n);
};

const PixelKernels& PlainPixelKernels();
// Null when the processor lacks the instructions.
const PixelKernels* Ssse3PixelKernels();
const PixelKernels* Avx2PixelKernels();
const PixelKernels* Avx512PixelKernels();  // AVX-512 BW
// The widest kernels this processor runs.
const PixelKernels& BestPixelKernels();

}  // namespace platform
