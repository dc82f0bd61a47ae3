// Speed of the display: character sprites against a memcpy of the area they cover, and the text
// reveal's tick intervals on the real clock against its 30 ms period.
//
// Each sprite figure is the median and 99th percentile over 30 or more repetitions of the ratio
// (sprite time / memcpy time), both timed in the same repetition: median_x against the inline
// copy of a constant row length (a string copy, which writes whole cache lines without fetching
// them), libc_median_x against the C library's memcpy of the same rows; cpu_ figures are the
// same ratios in this thread's CPU time. A sprite's blended pixels run on the blend kernels:
// every path the processor has is measured, and each figure's label names its path and marks
// the one the program picks. make_x is making the sprite from its picture, once per load,
// against the same memcpy, and make_per_decode_x against decoding the picture from a PNG file.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <numeric>
#include <string>
#include <vector>

#include "common/settings.h"
#include "display/blendkernels.h"
#include "display/imagefiles.h"
#include "display/scene.h"
#include "display/videocontroller.h"
#include "platform/clock.h"
#include "platform/filesystem.h"
#include "platform/messagequeue.h"

#include "benchstats.h"
#include "realtimebackend.h"

namespace {

constexpr int kSpriteWidth = 400;
constexpr int kSpriteHeight = 480;
constexpr int kRepetitions = 31;
constexpr int kDrawsPerRepetition = 20;

// A standing figure: an ellipse of colour on the key colour; at 32 bits its outer `edge`
// thousandths of the radius fade out (an antialiased outline is 1-2 pixels, 5; a soft glow, 100).
CDib Sprite(int bits, int edge = 5) {
  CDib pic;
  pic.Create(kSpriteWidth, kSpriteHeight, bits);
  const int bytes = bits / 8;
  for (int y = 0; y < kSpriteHeight; ++y) {
    for (int x = 0; x < kSpriteWidth; ++x) {
      const double dx = (x - 200) / 170.0;
      const double dy = (y - 260) / 220.0;
      const double r = std::sqrt(dx * dx + dy * dy);
      std::uint8_t* p = pic.pixels() + pic.PixelOffset(x, y);
      if (r >= 1.0) {
        p[0] = 0, p[1] = 255, p[2] = 0;
        if (bytes == 4) p[3] = 0;
      } else {
        p[0] = static_cast<std::uint8_t>(x), p[1] = static_cast<std::uint8_t>(y), p[2] = static_cast<std::uint8_t>(x + y);
        const double inner = 1.0 - edge / 1000.0;
        if (bytes == 4) p[3] = static_cast<std::uint8_t>(r > inner ? (1.0 - r) / (1.0 - inner) * 255 : 255);
      }
    }
  }
  return pic;
}

// The picture's rows copied onto the scene at x = left; with a constant rowBytes the compiler
// inlines the copy.
inline void CopyRows(CDib& scene, const CDib& picture, int left, std::size_t rowBytes) {
  for (int y = 0; y < kSpriteHeight; ++y) {
    std::memcpy(scene.pixels() + scene.PixelOffset(left, y), picture.pixels() + picture.PixelOffset(0, y), rowBytes);
  }
}

// Real and CPU seconds for kDrawsPerRepetition calls of draw.
template <typename Draw>
bench::Times TimeDraws(Draw draw) {
  const bench::Stopwatch watch;
  for (int i = 0; i < kDrawsPerRepetition; ++i) {
    draw();
    benchmark::ClobberMemory();
  }
  return watch.Elapsed();
}

template <int bits, int edge>
void BM_SpriteAgainstMemcpy(benchmark::State& state) {
  // SSE2 is also the path of processors with SSSE3 but no AVX2.
  const std::vector<BlendPath> paths = BlendPaths();
  if (static_cast<std::size_t>(state.range(0)) >= paths.size()) {
    state.SkipWithError("this processor has no such path");
    return;
  }
  const BlendPath& path = paths[static_cast<std::size_t>(state.range(0))];
  // The label says which path the figure used and whether the program picks it here.
  state.SetLabel(std::string(path.name) + (path.kernels->over == BestBlendKernels().over ? " (the program's path)" : ""));
  const CDib picture = Sprite(bits, edge);
  const CSprite sprite(picture);
  CDib opaque = Sprite(24);
  CDib scene;
  scene.Create(640, 480, 24);
  std::memset(scene.pixels(), 0x80, scene.pixelSize());
  const int left = 320 - kSpriteWidth / 2;
  // A row length the compiler cannot see: the copy goes through the C library's memcpy, as any
  // copy of a run-time length does, instead of the inline string copy a constant length becomes.
  volatile std::size_t hiddenRowBytes = kSpriteWidth * 3;
  const std::size_t rowBytes = hiddenRowBytes;
  std::vector<double> ratios, cpuRatios, libraryRatios, libraryCpuRatios, copies, makeRatios;
  for (auto _ : state) {
    for (int rep = 0; rep < kRepetitions; ++rep) {
      // Each copy is followed by the draw it is compared with, so both start from the state the
      // other leaves; the inline pair first, as the figure was always measured.
      const bench::Times copy = TimeDraws([&] { CopyRows(scene, opaque, left, kSpriteWidth * 3); });
      const bench::Times draw = TimeDraws([&] { sprite.Draw(scene, 320, *path.kernels); });
      const bench::Times libraryCopy = TimeDraws([&] { CopyRows(scene, opaque, left, rowBytes); });
      const bench::Times libraryDraw = TimeDraws([&] { sprite.Draw(scene, 320, *path.kernels); });
      const bench::Times make = TimeDraws([&] { benchmark::DoNotOptimize(CSprite(picture)); });
      ratios.push_back(draw.real / copy.real);
      cpuRatios.push_back(draw.cpu / copy.cpu);
      libraryRatios.push_back(libraryDraw.real / libraryCopy.real);
      libraryCpuRatios.push_back(libraryDraw.cpu / libraryCopy.cpu);
      makeRatios.push_back(make.cpu / libraryCopy.cpu);
      copies.push_back(copy.real / kDrawsPerRepetition * 1e6);
    }
  }
  state.counters["median_x"] = bench::Percentile(ratios, 0.5);
  state.counters["p99_x"] = bench::Percentile(ratios, 0.99);
  state.counters["cpu_median_x"] = bench::Percentile(cpuRatios, 0.5);
  state.counters["libc_median_x"] = bench::Percentile(libraryRatios, 0.5);
  state.counters["libc_p99_x"] = bench::Percentile(libraryRatios, 0.99);
  state.counters["libc_cpu_median_x"] = bench::Percentile(libraryCpuRatios, 0.5);
  state.counters["memcpy_us"] = bench::Percentile(copies, 0.5);
  state.counters["make_x"] = bench::Percentile(makeRatios, 0.5);
  // Decoding the same picture, timed as often as making it.
  const std::string png = (std::filesystem::temp_directory_path() / "orvex-bench-sprite.png").string();
  if (WritePictureFile(picture, platform::EnginePath(png), PictureFileFormat::Png) == 0) {
    std::vector<double> perDecode;
    for (int rep = 0; rep < kRepetitions; ++rep) {
      CDib decoded;
      const bench::Times decode = TimeDraws([&] { decoded.LoadPng(platform::EnginePath(png)); });
      const bench::Times make = TimeDraws([&] { benchmark::DoNotOptimize(CSprite(decoded)); });
      perDecode.push_back(make.cpu / decode.cpu);
    }
    state.counters["make_per_decode_x"] = bench::Percentile(perDecode, 0.5);
    std::filesystem::remove(png);
  }
  state.counters["limit_x"] = bits == 32 ? 2.0 : 1.5;
}

// 500 characters at the default 30 ms on the real clock: the interval between drawn characters.
void BM_TextTicks(benchmark::State& state) {
  const std::filesystem::path folder = std::filesystem::temp_directory_path() / "orvex-bench-display";
  std::filesystem::create_directories(folder);
  std::ofstream(folder / "Orvex.cfg") << "";
  GameSettings settings(platform::EnginePath(folder.string()) + "\\");
  settings.ReadConfiguration();
  bench::RealTimeBackend backend;
  platform::Clock& clock = backend.clock();
  platform::MessageQueue& queue = backend.queue();
  platform::Window processor(queue);
  CVideoController vc(MakeEngineContext(settings, backend));
  if (vc.Create(processor) != 1) {
    state.SkipWithError("display window not created");
    return;
  }
  std::string text;
  for (int i = 0; i < 500; ++i) text += "\x82\xa0";
  std::vector<double> intervals;
  for (auto _ : state) {
    vc.StartText(text, "", 0, 0);
    std::int64_t last = clock.NowMicros();
    std::size_t remaining = text.size();
    queue.RunUntil(
        [&] {
          if (vc.remainingText().size() != remaining) {
            remaining = vc.remainingText().size();
            const std::int64_t now = clock.NowMicros();
            intervals.push_back(static_cast<double>(now - last) / 1000.0);
            last = now;
          }
          return !vc.textTimerRunning();
        },
        60'000'000);
  }
  vc.DestroyWindow();
  std::filesystem::remove_all(folder);
  const double mean = std::accumulate(intervals.begin(), intervals.end(), 0.0) / static_cast<double>(intervals.size());
  state.counters["characters"] = static_cast<double>(intervals.size());
  state.counters["mean_ms"] = mean;
  state.counters["mean_off_pct"] = std::fabs(mean - 30.0) / 30.0 * 100.0;
  state.counters["p99_ms"] = bench::Percentile(intervals, 0.99);
  state.counters["p99_off_ms"] = std::fabs(bench::Percentile(intervals, 0.99) - 30.0);
  state.counters["p1_ms"] = bench::Percentile(intervals, 0.01);
}

}  // namespace

// The argument is the path: 3 AVX-512, 2 AVX2, 1 SSE2, 0 plain.
BENCHMARK_TEMPLATE(BM_SpriteAgainstMemcpy, 24, 0)->Arg(3)->Arg(2)->Arg(1)->Arg(0)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK_TEMPLATE(BM_SpriteAgainstMemcpy, 32, 5)->Arg(3)->Arg(2)->Arg(1)->Arg(0)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK_TEMPLATE(BM_SpriteAgainstMemcpy, 32, 100)->Arg(3)->Arg(2)->Arg(1)->Arg(0)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TextTicks)->Iterations(1)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
