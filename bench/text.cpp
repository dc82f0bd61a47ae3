// One text tick (a cached glyph with its shadow, and its cell copied to the window) against one
// cross-fade-like frame of 640x480x24 as the baseline; prints the ratio of the medians.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "platform/null/nullwindowsurface.h"
#include "platform/textrenderer.h"

#include "benchstats.h"

namespace {

constexpr int kWidth = 640;
constexpr int kHeight = 480;
// Pixels are 24-bit, so the row length in bytes comes from PixelStride and not from the width
// alone. The three consumers of a buffer (kBytes, target and view) must all use this same stride.
constexpr int kStride = platform::PixelStride(kWidth);
constexpr std::size_t kBytes = static_cast<std::size_t>(kStride) * kHeight;

std::vector<std::uint8_t> Picture(std::uint8_t seed) {
  std::vector<std::uint8_t> bits(kBytes);
  // The cast keeps the low eight bits, so seed 1 gives 1, 8, 15 and so on, repeating every 256
  // bytes.
  for (std::size_t i = 0; i < bits.size(); ++i) bits[i] = static_cast<std::uint8_t>(i * 7 + seed);
  return bits;
}

void CrossFadeFrame(benchmark::State& state) {
  const std::vector<std::uint8_t> from = Picture(1), to = Picture(99);
  std::vector<std::uint8_t> out(kBytes);
  for (auto _ : state) {
    const std::uint8_t* a = from.data();
    const std::uint8_t* b = to.data();
    std::uint8_t* o = out.data();
    // The bytes are added as int, so a sum of up to 510 does not wrap before the shift: 1 and 99
    // give 50.
    for (std::size_t i = 0; i < kBytes; ++i) o[i] = static_cast<std::uint8_t>((a[i] + b[i]) >> 1);
    // Nothing reads the output, so these two calls keep the compiler from dropping the blend loop.
    benchmark::DoNotOptimize(o);
    benchmark::ClobberMemory();
  }
}

void TextTick(benchmark::State& state) {
  auto renderer = platform::TextRenderer::Create("IPAGothic");
  if (!renderer) {
    state.SkipWithError("no Japanese gothic installed");
    return;
  }
  std::vector<std::uint8_t> screen = Picture(5);
  // target and view share the screen buffer, so the Blit below copies what DrawTextShadowed has
  // just drawn.
  const platform::PixelBuffer target{screen.data(), kWidth, kHeight, kStride};
  const platform::PixelView view{screen.data(), kWidth, kHeight, kStride};
  platform::NullWindowSurface window;
  // A line of story text: the ticks walk along it as the reveal does.
  const std::string line = "\x82\xb1\x82\xea\x82\xcd\x83\x65\x83\x58\x83\x67\x82\xc5\x82\xb7\x81\x42";
  renderer->DrawText(target, 0, 0, line, 0xFFFFFF);  // the glyphs are cached from here on
  std::size_t at = 0;
  int pen = 20;
  for (auto _ : state) {
    // Each character takes two bytes; the nine of them make at run through 0, 2, up to 16 and back
    // to 0.
    const std::string_view ch = std::string_view(line).substr(at, 2);
    renderer->DrawTextShadowed(target, pen, 310, ch, 0xFFFFFF, 0x000000);
    window.Blit(pen, 310, 24, 25, view, pen, 310);
    benchmark::DoNotOptimize(window.Pixels().bits);
    at = (at + 2) % line.size();
    // The pen takes 25 places, 20 to 596, so a 24-pixel cell ends at 620 at the latest, inside the
    // picture.
    pen = pen + 24 >= 620 ? 20 : pen + 24;
  }
}

// Keeps the medians while printing as usual.
class RatioReporter final : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& run : runs) {
      if (run.run_type == Run::RT_Aggregate && run.aggregate_name == "median") {
        // The function name carries no repetition suffix, so main can look it up by the bare name.
        medians[run.run_name.function_name] = run.GetAdjustedRealTime();
      }
    }
    ConsoleReporter::ReportRuns(runs);
  }
  std::map<std::string, double> medians;
};

}  // namespace

BENCHMARK(CrossFadeFrame)->Repetitions(30)->ComputeStatistics("p99", bench::Percentile99)->Unit(benchmark::kMicrosecond);
BENCHMARK(TextTick)->Repetitions(30)->ComputeStatistics("p99", bench::Percentile99)->Unit(benchmark::kMicrosecond);

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  const auto base = reporter.medians.find("CrossFadeFrame");
  const auto tick = reporter.medians.find("TextTick");
  // A filtered or skipped benchmark leaves no median, and then no ratio is printed.
  if (base != reporter.medians.end() && tick != reporter.medians.end() && base->second > 0) {
    std::printf("text tick / cross-fade frame (medians): %.4f (target <= 0.1)\n", tick->second / base->second);
  }
  return 0;
}
