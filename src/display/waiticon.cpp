// The wait indicator's icon, drawn by code so that a game folder needs no icon resource.
#include "display/waiticon.h"

#include <cstring>

#include "display/dib.h"

namespace {
constexpr int kSize = 32;
}

void MakeWaitIcon(CDib& icon, std::vector<std::uint8_t>& mask) {
  mask.assign(kSize * kSize, 0);
  if (icon.Create(kSize, kSize, 24) != 0) return;
  // A triangle pointing down: rows 8..23, narrowing from 24 pixels wide to a point.
  for (int y = 6; y < 26; ++y) {
    const int half = (26 - y) * 12 / 20;
    for (int x = 16 - half - 1; x <= 16 + half; ++x) {
      const bool edge = y == 6 || y == 25 || x <= 16 - half || x >= 16 + half;
      const std::uint8_t v = edge ? 0x20 : 0xFF;
      std::uint8_t* p = icon.pixels() + icon.PixelOffset(x, y);
      p[0] = v;
      p[1] = v;
      p[2] = v;
      mask[static_cast<std::size_t>(y * kSize + x)] = 1;
    }
  }
}

void ComposeWaitIcon(CDib& out, const CDib& background, const CDib& icon, const std::vector<std::uint8_t>& mask) {
  out.CopyFrom(background);
  if (out.IsEmpty() || icon.IsEmpty() || mask.size() != static_cast<std::size_t>(kSize * kSize)) return;
  for (int y = 0; y < kSize; ++y) {
    for (int x = 0; x < kSize; ++x) {
      if (mask[static_cast<std::size_t>(y * kSize + x)]) std::memcpy(out.pixels() + out.PixelOffset(x, y), icon.pixels() + icon.PixelOffset(x, y), 3);
    }
  }
}
