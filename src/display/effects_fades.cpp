// The effects that compute every byte: the cross-fade, the fade-out and the pattern fade.
#include <cstring>

#include "common/log.h"
#include "common/sjis.h"
#include "display/blendkernels.h"
#include "display/dib.h"
#include "display/effectframes.h"
#include "display/effects.h"
#include "platform/messages.h"

namespace {

// The plain schedules touch the colour bytes of each row and leave the row padding alone.
template <typename RowStep>
void ForColourBytes(const CDib& picture, RowStep step) {
  const std::size_t bytes = 3 * static_cast<std::size_t>(picture.width());
  for (int row = 0; row < picture.height(); ++row) step(picture.stride() * static_cast<std::size_t>(row), bytes);
}

}  // namespace

int EffectOverlapScreen(const EffectParams& params) {
  if (!HaveOneGeometry(params.destination, params.source)) return -1;
  CDib& dst = *params.destination;
  const CDib& src = *params.source;
  const AlignedBytes saved = AllocateAligned(dst.pixelSize());
  if (!saved) return -1;
  std::memcpy(saved.get(), dst.pixels(), dst.pixelSize());
  const BlendKernels& kernels = EffectKernels(params);
  if (params.simd) {
    // 33 frames, a = 0, 8, … 256, over the whole array: the first shows the saved picture, the
    // last exactly the source.
    const EffectFrames frames(params, 40);
    for (int k = 0; k <= 32; ++k) {
      kernels.crossFade(dst.pixels(), saved.get(), src.pixels(), dst.pixelSize(), 8u * static_cast<unsigned>(k), 8);
      frames.Show();
      frames.WaitAfterFrame(k);
    }
    return 0;
  }
  const EffectFrames frames(params, 0);
  for (int k = 0; k <= 8; ++k) {
    ForColourBytes(dst, [&](std::size_t at, std::size_t n) {
      kernels.crossFade(dst.pixels() + at, saved.get() + at, src.pixels() + at, n, static_cast<unsigned>(k), 3);
    });
    frames.Show();
  }
  return 0;
}

int EffectFadeOut(const EffectParams& params) {
  if (!IsEffectPicture(params.destination) || params.source == nullptr || params.source->IsEmpty()) return -1;
  CDib& dst = *params.destination;
  const BlendKernels& kernels = EffectKernels(params);
  if (params.simd) {
    // Each frame scales the previous one, so the darkening compounds: 255 -> 255 -> 247 -> …
    const EffectFrames frames(params, 30);
    for (int k = 0; k <= 32; ++k) {
      kernels.scale(dst.pixels(), dst.pixels(), dst.pixelSize(), 32u - static_cast<unsigned>(k), 5);
      frames.Show();
      frames.WaitAfterFrame(k);
    }
    return 0;
  }
  const AlignedBytes saved = AllocateAligned(dst.pixelSize());
  if (!saved) return -1;
  std::memcpy(saved.get(), dst.pixels(), dst.pixelSize());
  const EffectFrames frames(params, 0);
  for (int k = 0; k <= 8; ++k) {
    ForColourBytes(dst, [&](std::size_t at, std::size_t n) {
      kernels.scale(dst.pixels() + at, saved.get() + at, n, 8u - static_cast<unsigned>(k), 3);
    });
    frames.Show();
  }
  return 0;
}

// Pixels whose pattern value is below t take the source, those within 32 above it blend towards
// it, the rest keep the saved picture; t runs 0, 8, … 256, so every pixel ends as the source.
int EffectPatternFade(const EffectParams& params) {
  if (!HaveOneGeometry(params.destination, params.source)) return -1;
  CDib pattern;
  if (pattern.Load(params.patternFile) != 0) {
    if (params.boxes) params.boxes->Show(SJIS("パターンビットマップのロードに失敗しました。"), params.boxTitle, platform::MB_OK);
    return 0;
  }
  if (pattern.bitsPerPixel() != 8 || !pattern.HasWholeRows()) {
    if (params.boxes) params.boxes->Show(SJIS("このビットマップ使えないってゆーか！"), params.boxTitle, platform::MB_OK);
    return 0;
  }
  CDib& dst = *params.destination;
  const CDib& src = *params.source;
  const CDib saved(dst);
  if (saved.IsEmpty()) return -1;
  const EffectFrames frames(params, 0);
  const std::uint32_t begin = frames.clock().TimeGetTime();
  for (int t = 0; t <= 256; t += 8) {
    for (int y = 0; y < dst.height(); ++y) {
      for (int x = 0; x < dst.width(); ++x) {
        const int m = pattern.pixels()[pattern.PixelOffset(x, y)];
        if (m >= t + 32) continue;
        const std::uint32_t at = dst.PixelOffset(x, y);
        std::uint8_t* d = dst.pixels() + at;
        const std::uint8_t* s = src.pixels() + at;
        if (m < t) {
          std::memcpy(d, s, 3);
          continue;
        }
        const int a = (m - t) * 8;
        const std::uint8_t* v = saved.pixels() + at;
        for (int b = 0; b < 3; ++b) d[b] = static_cast<std::uint8_t>((s[b] * (255 - a) + v[b] * a) >> 8);
      }
    }
    frames.Show();
  }
  Log("lapse:%d\n", static_cast<int>(frames.clock().TimeGetTime() - begin));
  return 0;
}
