// Building the save/load screen (the ten slot headers read from the save folder, the panel
// darkened, eleven rows drawn as text buttons) on this thread's CPU clock beside the real clock,
// against one frame of the cross-fade's blend (a 640x480x24 picture) on every path the processor
// runs, both timed in the same repetition on warm caches. The build's own loops (darkening,
// glyph blending, button pictures) are plain C++ as the compiler vectorises it; the continue
// screen's background comes from the display's picture cache, or is decoded by libpng with the
// cache off.
#include <benchmark/benchmark.h>
#include <time.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "common/enginecontext.h"
#include "common/settings.h"
#include "display/blendkernels.h"
#include "display/imagefiles.h"
#include "display/videocontroller.h"
#include "platform/filesystem.h"
#include "platform/null/nullbackend.h"
#include "savedata/scenerecord.h"
#include "savedata/storyhost.h"
#include "savedata/userdata.h"
#include "savedata/userdatafile.h"
#include "scenario/labelhistory.h"
#include "scenario/namelist.h"
#include "scenario/parameters.h"
#include "scenario/tempfiles.h"
#include "screens/screendispatcher.h"

#include "benchscene.h"
#include "benchstats.h"

namespace {

constexpr int kRepetitions = 31;
constexpr std::size_t kFrameBytes = 640 * 480 * 3;
constexpr double kLimitMs = 16.0;  // one frame at 60 Hz

bench::Times Time(const std::function<void()>& work) {
  const bench::Stopwatch watch;
  work();
  benchmark::ClobberMemory();
  return watch.Elapsed();
}

// A game folder with ten saved slots and the continue screen's background.
class Game {
 public:
  Game() {
    std::filesystem::create_directories(folder_ / "save");
    std::filesystem::create_directories(folder_ / "graphics" / "other");
    const std::string root = platform::EnginePath(folder_.string()) + "\\";
    std::ofstream(folder_ / "Orvex.cfg") << "[System]\r\nSaveDir=" << root << "save\r\n[Graphics]\r\nDir=graphics\r\n";
    WritePictureFile(BenchScene(7), root + "graphics\\other\\continue_back.ogf", PictureFileFormat::Ogf);
    for (int n = 1; n <= 10; ++n) {
      SlotHeader header;
      header.wVersion = kUserDataVersion;
      header.dwDataLength = 2048;
      header.dwSaveTime = 946782245u + static_cast<std::uint32_t>(n) * 86400u;
      std::ofstream(folder_ / "save" / ("SAVE" + std::string(n < 10 ? "0" : "") + std::to_string(n) + ".ODT"), std::ios::binary)
          << EncodeSlotFile(header, std::string(2048, 'x'));
    }
  }
  ~Game() { std::filesystem::remove_all(folder_); }
  std::string engineFolder() const { return platform::EnginePath(folder_.string()) + "\\"; }

 private:
  std::filesystem::path folder_ = std::filesystem::temp_directory_path() / "orvex-bench-screens";
};

// The saved-state side asks nothing of the story while the screen lists the slots.
class BenchHost final : public CStoryHost {
 public:
  const CLabelHistory& PassedLabels() const override { return labels_; }
  void SetPassedLabels(std::vector<std::string>) override {}
  const std::string& EventPictureName() const override { return none_; }
  void SetEventPictureName(std::string) override {}
  CScenarioParams& Params() override { return params_; }
  std::int32_t MusicTrack() const override { return -1; }
  void SetMusicTrack(std::int32_t) override {}
  CSceneRecord& Scene() override { return scene_; }
  CNameList& EndingList() override { return endings_; }
  CNameList& SeenCGList() override { return seen_; }
  CTempFileList& TempFiles() override { return temp_; }
  CMusicControl* Music() override { return nullptr; }
  void ResetStory() override {}
  void SetReloadMacros() override {}
  int OpenScenario(const std::string&, const std::string&) override { return 0; }
  void ClearButtons() override {}
  void SetPhase(SP_PhaseValue) override {}

 private:
  class NoScene final : public CSceneRecord {
   public:
    void SerializeScene(CArchiveWriter&) override {}
    void SerializeScene(CArchiveReader&) override {}
  };
  CLabelHistory labels_;
  std::string none_;
  CScenarioParams params_;
  NoScene scene_;
  CNameList endings_{true};
  CNameList seen_{true};
  CTempFileList temp_;
};

void BM_SaveLoadScreen(benchmark::State& state) {
  const int mode = static_cast<int>(state.range(0));
  const bool pictureCache = state.range(1) != 0;
  Game game;
  platform::NullBackend backend;
  GameSettings settings(game.engineFolder());
  settings.ReadConfiguration();
  // Without the picture cache every continue screen decodes its background again.
  if (!pictureCache) settings.author.PictureCacheSize = 0;
  const EngineContext context = MakeEngineContext(settings, backend);
  platform::Window processor(backend.queue());
  CVideoController vc(context);
  if (vc.Create(processor) != 1) {
    state.SkipWithError("display window not created");
    return;
  }
  vc.Picture(CVideoController::SLOT_WORK1).CopyFrom(BenchScene(3));
  BenchHost host;
  CUserData userData(context, host);
  CScreenDispatcher screens(context, vc, processor, userData);
  const std::function<void()> build = [&] { screens.ShowSaveLoadScreen(mode); };

  const CDib a = BenchScene(1), b = BenchScene(2);
  AlignedBytes out = AllocateAligned(kFrameBytes);
  const std::vector<BlendPath> paths = BlendPaths();
  const auto blend = [&](const BlendKernels& k) { k.crossFade(out.get(), a.pixels(), b.pixels(), kFrameBytes, 136, 8); };
  // Warm caches: the files, the glyphs and every kernel once before anything is timed.
  build();
  for (const BlendPath& p : paths) blend(*p.kernels);

  std::vector<double> buildCpu, buildReal;
  std::vector<std::vector<double>> blendCpu(paths.size()), ratios(paths.size());
  for (auto _ : state) {
    for (int rep = 0; rep < kRepetitions; ++rep) {
      const bench::Times t = Time(build);
      buildCpu.push_back(t.cpu * 1e3);
      buildReal.push_back(t.real * 1e3);
      for (std::size_t i = 0; i < paths.size(); ++i) {
        const bench::Times f = Time([&] { blend(*paths[i].kernels); });
        blendCpu[i].push_back(f.cpu * 1e3);
        ratios[i].push_back(t.cpu / f.cpu);
      }
    }
  }
  vc.DestroyWindow();
  state.counters["cpu_median_ms"] = bench::Percentile(buildCpu, 0.5);
  state.counters["cpu_p99_ms"] = bench::Percentile(buildCpu, 0.99);
  state.counters["real_median_ms"] = bench::Percentile(buildReal, 0.5);
  state.counters["real_p99_ms"] = bench::Percentile(buildReal, 0.99);
  state.counters["limit_ms"] = kLimitMs;
  for (std::size_t i = 0; i < paths.size(); ++i) {
    state.counters[std::string("blend_") + paths[i].name + "_ms"] = bench::Percentile(blendCpu[i], 0.5);
    state.counters[std::string("x_blend_") + paths[i].name] = bench::Percentile(ratios[i], 0.5);
  }
  std::printf("save/load screen mode %d, picture cache %s: build %.2f ms CPU median (p99 %.2f), %.2f ms real; limit %.0f ms %s\n",
              mode, pictureCache ? "on" : "off", bench::Percentile(buildCpu, 0.5), bench::Percentile(buildCpu, 0.99), bench::Percentile(buildReal, 0.5),
              kLimitMs, bench::Percentile(buildCpu, 0.99) <= kLimitMs ? "ok" : "OVER");
  for (std::size_t i = 0; i < paths.size(); ++i) {
    std::printf("  beside one cross-fade frame's blend, %-5s %.3f ms CPU: %.1f x\n", paths[i].name,
                bench::Percentile(blendCpu[i], 0.5), bench::Percentile(ratios[i], 0.5));
  }
}

}  // namespace

// The arguments are the mode (0 continue from the title, over its background picture; 2 save from
// the game menu, over the scene) and whether the display's picture cache is on (as the program
// runs) or off (the background decoded by libpng at every build).
BENCHMARK(BM_SaveLoadScreen)->Args({0, 1})->Args({0, 0})->Args({2, 1})->Iterations(1)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
