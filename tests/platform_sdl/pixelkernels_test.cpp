// The pixel conversions: every vector path gives the plain path's bytes on any length and start,
// and writes nothing past the pixels it was given.
#include "platform/sdl/pixelkernels.h"

#include <gtest/gtest.h>

#include <random>
#include <vector>

namespace platform {
namespace {

TEST(PixelKernels, PlainPutsRedGreenBlueUnderAnOpaqueAlpha) {
  const std::uint8_t bgr[] = {0x01, 0x02, 0x03, 0xFF, 0x00, 0x80};
  std::uint32_t out[2] = {};
  PlainPixelKernels().toXrgb(out, bgr, 2);
  EXPECT_EQ(out[0], 0xFF030201u);
  EXPECT_EQ(out[1], 0xFF8000FFu);
}

TEST(PixelKernels, EveryPathGivesThePlainBytesOnOddLengthsAndStarts) {
  std::vector<const PixelKernels*> paths{Ssse3PixelKernels(), Avx2PixelKernels(), Avx512PixelKernels()};
  std::erase(paths, nullptr);
  if (paths.empty()) GTEST_SKIP() << "this processor has no vector path";
  std::mt19937 random(7);
  std::vector<std::uint8_t> in(3 * 700 + 8);
  for (std::uint8_t& b : in) b = static_cast<std::uint8_t>(random());
  constexpr std::uint32_t kGuard = 0x5A5A5A5Au;
  for (const PixelKernels* path : paths) {
    for (std::size_t start = 0; start < 4; ++start) {
      // Every length up to a few vector steps, then whole rows of the window and of odd pictures.
      std::vector<std::size_t> lengths;
      for (std::size_t n = 0; n <= 70; ++n) lengths.push_back(n);
      for (std::size_t n : {127u, 640u, 641u, 699u}) lengths.push_back(n);
      for (const std::size_t n : lengths) {
        // The input starts `start` bytes into its buffer and ends where its pixels end, so a read
        // past them leaves the buffer (the sanitizer build sees it).
        std::vector<std::uint8_t> exact(start);
        exact.insert(exact.end(), in.begin() + 3 * start, in.begin() + 3 * (start + n));
        std::vector<std::uint32_t> want(n + 1, kGuard), got(n + start + 1, kGuard);
        PlainPixelKernels().toXrgb(want.data(), exact.data() + start, n);
        path->toXrgb(got.data() + start, exact.data() + start, n);
        for (std::size_t i = 0; i < start; ++i) ASSERT_EQ(got[i], kGuard) << path->name << " wrote before its pixels";
        for (std::size_t i = 0; i <= n; ++i) ASSERT_EQ(got[start + i], want[i]) << path->name << " n=" << n << " start=" << start << " i=" << i;
      }
    }
  }
}

}  // namespace
}  // namespace platform
