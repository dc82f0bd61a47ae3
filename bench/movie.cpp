// The movie layer: decoding and converting a 640x480 30 fps movie (H.264 and MPEG-1, made here
// with libavcodec) as a share of one core, on every SIMD path FFmpeg offers against its plain C
// path; and in a real SDL window (DISPLAY, else SDL's dummy driver) with its sound, how late each
// picture is against the sound heard and how far sound and picture drift apart.
#include <benchmark/benchmark.h>

extern "C" {
#include <libavutil/cpu.h>
}

#include <SDL.h>

#include <cstdio>
#include <cstdlib>
#include <deque>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "benchstats.h"
#include "platform/filesystem.h"
#include "platform/messagequeue.h"
#include "platform/movie/moviedecoder.h"
#include "platform/movie/movieencoder.h"
#include "platform/movie/movieplayback.h"
#include "platform/sdl/sdlbackend.h"

namespace {

constexpr int kFps = 30;
constexpr int kSeconds = 6;

// Moving, textured pictures: a scrolling gradient with a bouncing block, so the encoders have
// motion to predict and detail to code.
void Paint(int index, std::uint8_t* bgr, int stride) {
  const int bx = 40 + (index * 7) % 480, by = 40 + (index * 5) % 320;
  for (int y = 0; y < 480; ++y) {
    std::uint8_t* row = bgr + static_cast<std::ptrdiff_t>(y) * stride;
    for (int x = 0; x < 640; ++x) {
      const bool block = x >= bx && x < bx + 120 && y >= by && y < by + 120;
      row[x * 3] = static_cast<std::uint8_t>(block ? 250 : (x + index * 4) & 0xFF);
      row[x * 3 + 1] = static_cast<std::uint8_t>(block ? 40 : (y * 2 + index) & 0xFF);
      row[x * 3 + 2] = static_cast<std::uint8_t>(block ? 60 : ((x ^ y) + index * 3) & 0xFF);
    }
  }
}

const std::string& MovieFile(const std::string& codec) {
  static std::map<std::string, std::string> made;
  auto it = made.find(codec);
  if (it != made.end()) return it->second;
  const std::string path = (std::filesystem::temp_directory_path() /
                            ("orvex-bench-" + codec + (codec == "libx264" ? ".mp4" : ".mpg")))
                               .string();
  platform::MovieRecipe recipe;
  recipe.videoCodec = codec;
  recipe.audioCodec = codec == "libx264" ? "aac" : "mp2";
  recipe.frames = kFps * kSeconds;
  recipe.fps = kFps;
  recipe.quality = 4;
  recipe.paint = Paint;
  std::string why;
  if (!platform::WriteMovie(path, recipe, &why)) {
    std::fprintf(stderr, "bench_movie: cannot make the %s movie: %s\n", codec.c_str(), why.c_str());
    std::exit(1);
  }
  return made[codec] = path;
}

struct Path {
  const char* name;
  int flags;  // -1: all the processor has
};

const std::vector<Path>& SimdPaths() {
  static const std::vector<Path> paths = [] {
    const int all = av_get_cpu_flags();
    std::vector<Path> p = {{"C", 0}};
    if (all & AV_CPU_FLAG_SSE2) p.push_back({"SSE2", AV_CPU_FLAG_MMX | AV_CPU_FLAG_MMXEXT | AV_CPU_FLAG_SSE | AV_CPU_FLAG_SSE2});
    if (all & AV_CPU_FLAG_SSE4) p.push_back({"SSE4", all & ~(AV_CPU_FLAG_AVX | AV_CPU_FLAG_AVX2 | AV_CPU_FLAG_AVX512 | AV_CPU_FLAG_FMA3 | AV_CPU_FLAG_FMA4 | AV_CPU_FLAG_XOP | AV_CPU_FLAG_AVX512ICL)});
    if (all & AV_CPU_FLAG_AVX2) p.push_back({"AVX2", all & ~(AV_CPU_FLAG_AVX512 | AV_CPU_FLAG_AVX512ICL)});
    if (all & AV_CPU_FLAG_AVX512) p.push_back({"AVX512", all});
    return p;
  }();
  return paths;
}

// Decodes the whole movie into the given picture form; the figure is CPU time per second of movie.
void DecodeMovie(benchmark::State& state, const std::string& codec, platform::PictureFormat format, int flags) {
  const std::string& path = MovieFile(codec);
  av_force_cpu_flags(flags);
  std::size_t pictures = 0;
  for (auto _ : state) {
    platform::MovieDecoder::Options options;
    options.format = format;
    std::string why;
    auto decoder = platform::MovieDecoder::Open(path, options, &why);
    if (!decoder) {
      state.SkipWithError(why.c_str());
      break;
    }
    std::deque<platform::MoviePicture> out;
    std::vector<std::int16_t> pcm;
    pictures = 0;
    bool more = true;
    while (more) {
      more = decoder->Step(out, pcm);
      pictures += out.size();
      out.clear();
      pcm.clear();
    }
  }
  av_force_cpu_flags(-1);
  state.counters["pictures"] = static_cast<double>(pictures);
  // CPU seconds per iteration over the movie's seconds: the share of one core while it plays.
  state.counters["core_share"] = benchmark::Counter(kSeconds, benchmark::Counter::kIsIterationInvariantRate |
                                                                        benchmark::Counter::kInvert);
}

void RegisterDecoding() {
  for (const char* codec : {"libx264", "mpeg1video"}) {
    for (const Path& path : SimdPaths()) {
      for (auto [form, format] : {std::pair{"yuv_texture", platform::PictureFormat::Yuv420},
                                  std::pair{"bgr_640x480", platform::PictureFormat::Bgr640x480}}) {
        const std::string name = std::string("Decode/") + codec + "/" + form + "/" + path.name;
        bench::Figure(benchmark::RegisterBenchmark(name.c_str(), [codec, format = format, flags = path.flags](benchmark::State& s) {
                        DecodeMovie(s, codec, format, flags);
                      })->Unit(benchmark::kMillisecond)->Iterations(1));
      }
    }
  }
}

// One play in a real window with sound: per picture, how late it came against the sound heard.
void PlayInWindow(benchmark::State& state, const std::string& codec) {
  const std::string& path = MovieFile(codec);
  std::vector<double> late, drift;
  double shown = 0;
  for (auto _ : state) {
    platform::SdlBackend backend;
    auto surface = backend.CreateWindowSurface();
    surface->Show(true);
    auto player = backend.CreateMoviePlayer(*surface);
    auto* playback = static_cast<platform::MoviePlayback*>(player.get());
    playback->KeepReports(true);
    std::string why;
    bool ended = false;
    if (!player->Open(platform::EnginePath(path), &why) || !player->Play([&] { ended = true; }, &why)) {
      state.SkipWithError(why.c_str());
      break;
    }
    backend.queue().RunUntil([&] { return ended; }, (kSeconds + 10) * 1000000LL);
    for (const platform::MovieFrameReport& r : playback->reports()) {
      const double master = static_cast<double>(r.soundMicros >= 0 ? r.soundMicros : r.shownMicros);
      late.push_back((master - static_cast<double>(r.ptsMicros)) / 1000.0);
      if (r.soundMicros >= 0) drift.push_back(std::abs(static_cast<double>(r.soundMicros - r.ptsMicros)) / 1000.0);
    }
    shown += static_cast<double>(playback->reports().size());
  }
  if (late.empty()) return;
  state.counters["pictures"] = shown / static_cast<double>(state.iterations());
  state.counters["late_p99_ms"] = bench::Percentile99(late);
  state.counters["late_max_ms"] = *std::max_element(late.begin(), late.end());
  state.counters["frame_period_ms"] = 1000.0 / kFps;
  state.counters["av_drift_max_ms"] = drift.empty() ? -1 : *std::max_element(drift.begin(), drift.end());
}

}  // namespace

int main(int argc, char** argv) {
  if (std::getenv("DISPLAY") == nullptr) setenv("SDL_VIDEODRIVER", "dummy", 0);
  RegisterDecoding();
  for (const char* codec : {"libx264", "mpeg1video"}) {
    benchmark::RegisterBenchmark((std::string("RealWindow/") + codec).c_str(),
                                 [codec](benchmark::State& s) { PlayInWindow(s, codec); })
        ->Unit(benchmark::kSecond)->Iterations(1)->Repetitions(3)->UseRealTime();
  }
  std::printf("FFmpeg's CPU paths here: C");
  for (const Path& p : SimdPaths()) if (p.flags != 0) std::printf(", %s", p.name);
  std::printf("\n");
  return bench::RunInterleaved(argc, argv);
}
