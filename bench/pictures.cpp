// Speed of the picture code on 640x480x24 pictures, each figure as a ratio to a baseline of the
// same run: blend frames and wipe steps against a memcpy of the frame, OGF loading against
// libpng's own decode, and whole effects on the real clock against their schedules. A figure
// that runs the blend kernels is measured on every path this processor has, the program's marked.
#include <benchmark/benchmark.h>
#include <png.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "display/blendkernels.h"
#include "display/dib.h"
#include "display/effects.h"
#include "display/imagefiles.h"
#include "display/picturecache.h"
#include "platform/filesystem.h"
#include "platform/null/nullbackend.h"
#include "platform/null/nullwindowsurface.h"

#include "benchscene.h"
#include "benchstats.h"
#include "realtimebackend.h"

namespace {

constexpr int kWidth = 640;
constexpr int kHeight = 480;
constexpr std::size_t kFrameBytes = 921600;
constexpr int kRepetitions = 30;


struct Pictures {
  CDib destination = BenchScene(1);
  CDib source = BenchScene(2);
  AlignedBytes saved = AllocateAligned(kFrameBytes);  // the memcpy baseline's target
};

Pictures& Shared() {
  static Pictures pictures;
  return pictures;
}

// Each iteration times the baseline and then the subject, so both see the same machine load;
// the "ratio" counter is subject / divisor over baseline in real time, "cpu_ratio" the same in
// this thread's CPU time, and their medians and p99s over the repetitions are the figures. The
// reported time is the subject's.
template <typename Baseline, typename Subject>
void Paired(benchmark::State& state, double divisor, Baseline baseline, Subject subject) {
  bench::Times baselineTimes, subjectTimes;
  bench::Stopwatch watch;
  for (auto _ : state) {
    watch.Restart();
    baseline();
    benchmark::ClobberMemory();
    baselineTimes += watch.Lap();
    subject();
    benchmark::ClobberMemory();
    const bench::Times t = watch.Lap();
    subjectTimes += t;
    state.SetIterationTime(t.real);
  }
  state.counters["ratio"] = subjectTimes.real / divisor / baselineTimes.real;
  state.counters["cpu_ratio"] = subjectTimes.cpu / divisor / baselineTimes.cpu;
}

// The path of the argument, labelled with its name and whether the program picks it; null when
// this processor lacks it.
const BlendKernels* LabelledBlendPath(benchmark::State& state) {
  const std::vector<BlendPath> paths = BlendPaths();
  const auto index = static_cast<std::size_t>(state.range(0));
  if (index >= paths.size()) {
    state.SkipWithError("this processor has no such path");
    return nullptr;
  }
  const BlendPath& path = paths[index];
  state.SetLabel(std::string(path.name) + (path.kernels == &BestBlendKernels() ? " (the program's path)" : ""));
  return path.kernels;
}

void MemcpyFrame() {
  Pictures& p = Shared();
  std::memcpy(p.saved.get(), p.source.pixels(), kFrameBytes);
}

void BM_ShowFrame(benchmark::State& state) {
  Pictures& p = Shared();
  platform::NullWindowSurface window;
  Paired(state, 1, MemcpyFrame, [&] {
    window.Blit(0, 0, kWidth, kHeight, p.destination.View(), 0, 0);
    window.Present();
  });
}

void BM_CrossFadeFrame(benchmark::State& state) {
  const BlendKernels* kernels = LabelledBlendPath(state);
  if (!kernels) return;
  Pictures& p = Shared();
  AlignedBytes saved = AllocateAligned(kFrameBytes);
  std::memcpy(saved.get(), p.destination.pixels(), kFrameBytes);
  Paired(state, 1, MemcpyFrame, [&] { kernels->crossFade(p.destination.pixels(), saved.get(), p.source.pixels(), kFrameBytes, 136, 8); });
}

void BM_FadeOutFrame(benchmark::State& state) {
  const BlendKernels* kernels = LabelledBlendPath(state);
  if (!kernels) return;
  Pictures& p = Shared();
  Paired(state, 1, MemcpyFrame, [&] { kernels->scale(p.destination.pixels(), p.destination.pixels(), kFrameBytes, 31, 5); });
}

// The effects whose time depends on the blend kernels: their figures take the path as argument.
constexpr bool Blends(EffectFunction effect) { return effect == EffectWipeStripe2Step || effect == EffectOverlapScreen; }

// The effect's parameters on the program's schedules, with the argument's blend path for an
// effect that blends; false when this processor lacks that path.
bool MakeParams(benchmark::State& state, EffectFunction effect, EffectParams& params) {
  params.simd = UseSimdEffects(AuthorSettings());
  if (!Blends(effect)) return true;
  params.kernels = LabelledBlendPath(state);
  return params.kernels != nullptr;
}

// A whole wipe on virtual time (its waits take no time), divided by its steps: each step with
// showing its frame.
template <EffectFunction effect, int steps>
void BM_WipeStep(benchmark::State& state) {
  platform::NullBackend backend;
  platform::NullWindowSurface window;
  Pictures& p = Shared();
  // After the first run the copies move equal bytes, which costs the same.
  EffectParams params{&window, &p.destination, &p.source, &backend.clock()};
  if (!MakeParams(state, effect, params)) return;
  Paired(state, steps, MemcpyFrame, [&] { effect(params); });
}

// ---- OGF loading against libpng alone ----

struct OgfFile {
  std::string native = (std::filesystem::temp_directory_path() / "orvex-bench-scene.OGF").string();
  OgfFile() { WritePictureFile(BenchScene(3), platform::EnginePath(native), PictureFileFormat::Ogf); }
  ~OgfFile() { std::filesystem::remove(native); }
};

OgfFile& Ogf() {
  static OgfFile file;
  return file;
}

// libpng alone decoding the same OGF file into a buffer, as plainly as it can.
void LibpngDecode(const std::string& path, std::vector<png_bytep>& rows) {
  std::FILE* f = std::fopen(path.c_str(), "rb");
  png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png_create_info_struct(png);
  if (setjmp(png_jmpbuf(png)) == 0) {
    std::fseek(f, 8, SEEK_SET);
    png_init_io(png, f);
    png_set_sig_bytes(png, 8);
    png_set_keep_unknown_chunks(png, PNG_HANDLE_CHUNK_NEVER, nullptr, 0);
    png_read_info(png, info);
    png_set_bgr(png);
    png_read_image(png, rows.data());
    png_read_end(png, info);
  }
  png_destroy_read_struct(&png, &info, nullptr);
  std::fclose(f);
}

void BM_LoadOgf(benchmark::State& state) {
  const std::string& native = Ogf().native;
  const std::string path = platform::EnginePath(native);
  std::vector<std::uint8_t> buffer(kFrameBytes);
  std::vector<png_bytep> rows(kHeight);
  for (int i = 0; i < kHeight; ++i) rows[static_cast<std::size_t>(i)] = buffer.data() + static_cast<std::size_t>(i) * kWidth * 3;
  CDib dib;
  Paired(state, 1, [&] { LibpngDecode(native, rows); }, [&] {
    if (dib.LoadOgf(path) != 0) state.SkipWithError("LoadOgf failed");
  });
}

// Showing a picture again: a copy from the decoded-picture cache against decoding the file.
void BM_LoadAgain(benchmark::State& state) {
  const std::string path = platform::EnginePath(Ogf().native);
  CPictureCache cache;
  CDib first, again;
  Paired(state, 1, [&] {
    cache.SetLimit(0);
    cache.SetLimit(CPictureCache::kDefaultLimit);
    if (cache.Load(first, path) != 0) state.SkipWithError("first load failed");
  }, [&] {
    if (cache.Load(again, path) != 0) state.SkipWithError("second load failed");
  });
}

// ---- whole effects on the real clock ----

template <EffectFunction effect, int frames, int periodMs>
void BM_Schedule(benchmark::State& state) {
  bench::RealTimeBackend backend;
  platform::NullWindowSurface window;
  std::vector<std::int64_t> presented;
  window.SetPresentHook([&] { presented.push_back(backend.clock().NowMicros()); });
  Pictures& p = Shared();
  EffectParams params{&window, &p.destination, &p.source, &backend.clock()};
  if (!MakeParams(state, effect, params)) return;
  int late = 0;
  for (auto _ : state) {
    presented.clear();
    const std::int64_t start = backend.clock().NowMicros();
    effect(params);
    const std::int64_t end = backend.clock().NowMicros();
    state.SetIterationTime(static_cast<double>(end - start) / 1e6);
    // Frame k must be shown within its own period, before t0 + P x (k + 1).
    for (std::size_t k = 0; k < presented.size(); ++k) {
      if (presented[k] > start + std::int64_t{periodMs} * 1000 * static_cast<std::int64_t>(k + 1)) ++late;
    }
    if (presented.size() != frames) state.SkipWithError("wrong frame count");
  }
  state.counters["late_frames"] = late;
  state.counters["schedule_ms"] = frames * periodMs;
}

// Prints each figure's median and p99 ratio (real time, and the median in CPU time) with the
// path it used, and whole-effect timings, after the usual table.
class RatioReporter final : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    ConsoleReporter::ReportRuns(runs);
    for (const Run& run : runs) {
      if (run.run_type != Run::RT_Aggregate) continue;
      const std::string key = run.run_name.function_name + (run.run_name.args.empty() ? "" : "/" + run.run_name.args);
      if (figures_.find(key) == figures_.end()) order_.push_back(key);
      Figures& f = figures_[key];
      f.function = run.run_name.function_name;
      f.label = run.report_label;
      const auto counter = [&](const char* name) {
        const auto it = run.counters.find(name);
        return it == run.counters.end() ? 0.0 : it->second.value;
      };
      const double seconds = run.GetAdjustedRealTime() / 1e9;
      if (run.aggregate_name == "median") f.ratioMedian = counter("ratio"), f.cpuMedian = counter("cpu_ratio"), f.timeMedian = seconds;
      if (run.aggregate_name == "p99") f.ratioP99 = counter("ratio"), f.timeP99 = seconds;
      if (run.aggregate_name == "mean") f.timeMean = seconds, f.late = counter("late_frames");
      f.schedule = counter("schedule_ms") / 1000;
    }
  }

  void PrintRatios() const {
    const std::map<std::string, double> limits = {
        {"BM_ShowFrame", 0},  // no limit: what every wipe step pays to show its frame
        {"BM_CrossFadeFrame", 2.0},
        {"BM_FadeOutFrame", 1.25},
        {"BM_WipeStep<EffectWipeStripe, 16>", 1.5},
        {"BM_WipeStep<EffectWipeStripeProgLR, 56>", 1.5},
        {"BM_WipeStep<EffectWipeGrid, 16>", 1.5},
        {"BM_WipeStep<EffectWipeStripe2Step, 32>", 1.5},
        {"BM_LoadOgf", 1.1},
        {"BM_LoadAgain", 0.1},
    };
    std::printf("\n%-44s %9s %9s %9s %7s   (baseline: a memcpy of the frame; libpng for LoadOgf; the first load for LoadAgain)\n", "figure", "median x", "p99 x",
                "cpu med x", "limit");
    for (const std::string& key : order_) {
      const Figures& f = figures_.at(key);
      const auto limit = limits.find(f.function);
      if (limit == limits.end()) continue;
      std::printf("%-44s %9.3f %9.3f %9.3f ", key.c_str(), f.ratioMedian, f.ratioP99, f.cpuMedian);
      if (limit->second == 0) {
        std::printf("%7s", "-");
      } else {
        std::printf("%7.2f %s", limit->second, f.ratioMedian <= limit->second ? "ok" : "OVER");
      }
      std::printf("  %s\n", f.label.c_str());
    }
    std::printf("\n%-44s %9s %9s %9s %6s   (baseline: the schedule)\n", "whole effect on the real clock", "mean x", "median x", "p99 x", "late");
    for (const std::string& key : order_) {
      const Figures& f = figures_.at(key);
      if (f.function.rfind("BM_Schedule<", 0) != 0 || f.schedule <= 0) continue;
      const double mean = f.timeMean / f.schedule;
      std::printf("%-44s %9.4f %9.4f %9.4f %6.0f %-3s  %s\n", key.c_str(), mean, f.timeMedian / f.schedule, f.timeP99 / f.schedule, f.late,
                  std::fabs(mean - 1) <= 0.01 && f.late == 0 ? "ok" : "OFF", f.label.c_str());
    }
  }

 private:
  struct Figures {
    std::string function, label;
    double ratioMedian = 0, ratioP99 = 0, cpuMedian = 0, timeMean = 0, timeMedian = 0, timeP99 = 0, late = 0, schedule = 0;
  };
  std::map<std::string, Figures> figures_;
  std::vector<std::string> order_;
};

}  // namespace

#define ORVEX_FIGURE(registration) registration->Repetitions(kRepetitions)->ComputeStatistics("p99", bench::Percentile99)->ReportAggregatesOnly(true)

ORVEX_FIGURE(BENCHMARK(BM_ShowFrame))->UseManualTime()->MinTime(0.1);
// The argument picks the blend path: 0 plain, 1 SSE2, 2 AVX2, 3 AVX-512 (for the effects that blend too).
ORVEX_FIGURE(BENCHMARK(BM_CrossFadeFrame))->DenseRange(0, 3)->UseManualTime()->MinTime(0.1);
ORVEX_FIGURE(BENCHMARK(BM_FadeOutFrame))->DenseRange(0, 3)->UseManualTime()->MinTime(0.1);
ORVEX_FIGURE(BENCHMARK_TEMPLATE(BM_WipeStep, EffectWipeStripe, 16))->UseManualTime()->MinTime(0.1);
ORVEX_FIGURE(BENCHMARK_TEMPLATE(BM_WipeStep, EffectWipeStripeProgLR, 56))->UseManualTime()->MinTime(0.1);
ORVEX_FIGURE(BENCHMARK_TEMPLATE(BM_WipeStep, EffectWipeGrid, 16))->UseManualTime()->MinTime(0.1);
ORVEX_FIGURE(BENCHMARK_TEMPLATE(BM_WipeStep, EffectWipeStripe2Step, 32))->DenseRange(0, 3)->UseManualTime()->MinTime(0.1);
ORVEX_FIGURE(BENCHMARK(BM_LoadOgf))->UseManualTime()->MinTime(0.1);
// Each iteration decodes the file once for the baseline: a few iterations suffice.
ORVEX_FIGURE(BENCHMARK(BM_LoadAgain))->UseManualTime()->Iterations(10);
ORVEX_FIGURE(BENCHMARK_TEMPLATE(BM_Schedule, EffectOverlapScreen, 33, 40))->DenseRange(0, 3)->Iterations(1)->UseManualTime();
ORVEX_FIGURE(BENCHMARK_TEMPLATE(BM_Schedule, EffectWipeStripeProgLR, 56, 18))->Iterations(1)->UseManualTime();

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  reporter.PrintRatios();
  benchmark::Shutdown();
  return 0;
}
