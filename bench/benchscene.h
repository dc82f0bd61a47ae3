// A photograph-like 640x480 picture for the benchmarks: smooth gradients with a little noise, so it
// compresses and decodes as game scenes do.
#pragma once

#include <cstdint>
#include <random>

#include "display/dib.h"

inline CDib BenchScene(unsigned seed) {
  CDib dib;
  dib.Create(640, 480, 24);
  std::mt19937 random(seed);
  for (int y = 0; y < 480; ++y) {
    for (int x = 0; x < 640; ++x) {
      std::uint8_t* p = dib.pixels() + dib.PixelOffset(x, y);
      const int n = static_cast<int>(random() % 9);
      p[0] = static_cast<std::uint8_t>((x / 3 + n) & 0xFF);
      p[1] = static_cast<std::uint8_t>((y / 2 + n) & 0xFF);
      p[2] = static_cast<std::uint8_t>(((x + y) / 5 + n) & 0xFF);
    }
  }
  return dib;
}
