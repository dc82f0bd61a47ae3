// The vector blend kernels give the plain kernels' bytes for every weight, length and alignment.
#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "display/blendkernels.h"

namespace {

std::vector<const BlendKernels*> VectorKernels() {
  std::vector<const BlendKernels*> kernels;
  for (const BlendPath& path : BlendPaths()) {
    if (path.kernels != &PlainBlendKernels()) kernels.push_back(path.kernels);
  }
  return kernels;
}

}  // namespace

TEST(BlendKernels, VectorPathsAreBitExact) {
  std::mt19937 random(7);
  std::vector<std::uint8_t> a(1000), b(1000);
  for (auto& v : a) v = static_cast<std::uint8_t>(random());
  for (auto& v : b) v = static_cast<std::uint8_t>(random());
  a[0] = b[1] = 255;
  a[1] = b[0] = 0;
  const BlendKernels& plain = PlainBlendKernels();
  for (const BlendKernels* kernels : VectorKernels()) {
    // Shifts below 3 with weight 1 are the message window's dimming.
    for (unsigned shift : {0u, 1u, 2u, 3u, 5u, 8u}) {
      for (unsigned w = 0; w <= (1u << shift); ++w) {
        // Odd lengths and offsets exercise the tails and unaligned loads.
        for (std::size_t offset : {0u, 3u}) {
          const std::size_t n = 997 - offset;
          std::vector<std::uint8_t> want(n), got(n), scaledWant(n), scaledGot(n);
          plain.crossFade(want.data(), a.data() + offset, b.data() + offset, n, w, shift);
          kernels->crossFade(got.data(), a.data() + offset, b.data() + offset, n, w, shift);
          ASSERT_EQ(got, want) << "cross-fade w=" << w << " shift=" << shift;
          plain.scale(scaledWant.data(), a.data() + offset, n, w, shift);
          scaledGot.assign(a.begin() + static_cast<std::ptrdiff_t>(offset), a.begin() + static_cast<std::ptrdiff_t>(offset + n));
          kernels->scale(scaledGot.data(), scaledGot.data(), n, w, shift);  // in place, as the fade-out runs
          ASSERT_EQ(scaledGot, scaledWant) << "scale w=" << w << " shift=" << shift;
          if (shift == 0) {
            std::vector<std::uint8_t> halvesWant(n), halvesGot(b.begin() + static_cast<std::ptrdiff_t>(offset), b.begin() + static_cast<std::ptrdiff_t>(offset + n));
            plain.halves(halvesWant.data(), a.data() + offset, b.data() + offset, n);
            kernels->halves(halvesGot.data(), a.data() + offset, halvesGot.data(), n);  // in place, as the two-step stripe runs
            ASSERT_EQ(halvesGot, halvesWant) << "halves";
          }
        }
      }
    }
  }
}

TEST(BlendKernels, OverIsBitExactAtEveryLength) {
  // Shares and weights as a sprite makes them, s * a and 255 - a, with the extremes first.
  std::mt19937 random(11);
  constexpr std::size_t kLongest = 100;
  std::vector<std::uint16_t> share(kLongest + 1), weight(kLongest + 1);
  std::vector<std::uint8_t> destination(kLongest + 1);
  for (std::size_t i = 0; i < share.size(); ++i) {
    const unsigned a = i == 0 ? 255 : i == 1 ? 0 : random() % 256, s = i < 2 ? 255 : random() % 256;
    share[i] = static_cast<std::uint16_t>(s * a), weight[i] = static_cast<std::uint16_t>(255 - a);
    destination[i] = static_cast<std::uint8_t>(i < 2 ? 255 : random());
  }
  for (const BlendKernels* kernels : VectorKernels()) {
    // Every length a run's tail may leave, from either offset.
    for (std::size_t offset : {0u, 1u}) {
      for (std::size_t n = 0; n + offset <= kLongest; ++n) {
        std::vector<std::uint8_t> want = destination, got = destination;
        PlainBlendKernels().over(want.data() + offset, share.data() + offset, weight.data() + offset, n);
        kernels->over(got.data() + offset, share.data() + offset, weight.data() + offset, n);
        ASSERT_EQ(got, want) << "over n=" << n << " offset=" << offset;
      }
    }
  }
}

TEST(BlendKernels, EndpointsAreExact) {
  const std::vector<std::uint8_t> a = {0, 1, 128, 254, 255}, b = {255, 254, 7, 0, 255};
  std::vector<std::uint8_t> out(a.size());
  BestBlendKernels().crossFade(out.data(), a.data(), b.data(), a.size(), 0, 8);
  EXPECT_EQ(out, a);
  BestBlendKernels().crossFade(out.data(), a.data(), b.data(), a.size(), 256, 8);
  EXPECT_EQ(out, b);
  BestBlendKernels().scale(out.data(), a.data(), a.size(), 31, 5);
  EXPECT_EQ(out, (std::vector<std::uint8_t>{0, 0, 124, 246, 247}));
  BestBlendKernels().halves(out.data(), a.data(), b.data(), a.size());
  EXPECT_EQ(out, (std::vector<std::uint8_t>{127, 127, 67, 127, 254}));
}
