// OpenScenario of a 4 MiB container (inflate, a few hundred macros, 20,000 labels) and reading it
// to its end, against inflating it plus one lead-byte pass over the text.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>
#include <vector>

#include "common/enginecontext.h"
#include "common/settings.h"
#include "platform/cp932.h"
#include "platform/filesystem.h"
#include "platform/null/nullbackend.h"
#include "scenario/scenariofiles.h"
#include "scenario/scenarioprocessor.h"
#include "scenario/silentdisplay.h"
#include "scenario/zstream.h"

#include "benchstats.h"

namespace {

constexpr std::size_t kScriptSize = 4 * 1024 * 1024;
constexpr int kLabels = 20000;
constexpr int kMacros = 300;

// Counts the text it is given, so a run that read nothing is caught.
class CountingDisplay final : public CSilentDisplay {
 public:
  using CSilentDisplay::CSilentDisplay;
  void StartText(const std::string& text, const std::string&, int, int) override { shown += text.size(); }
  std::size_t shown = 0;
};

// A game folder with the macro file and start.OLS: labelled blocks of name lines, text with macro
// references, commands, comments and page breaks, 20,000 labels in 4 MiB.
struct Game {
  Game() {
    char pattern[] = "/tmp/orvex-bench-XXXXXX";
    native = mkdtemp(pattern);
    folder = platform::EnginePath(native) + "\\";
    std::string cfg = "[Directory]\nTmp=" + folder + "\n";
    WriteFile("Orvex.cfg", cfg);

    std::string macros;
    for (int i = 0; i < kMacros; ++i) macros += "MACRO M" + std::to_string(i) + " = &PARAMATER(M" + std::to_string(i) + "+1)\n";
    macros += "ALIAS FOREST = BG\\FOREST.OGF\n";
    WriteFile("macro.txt", macros);

    const std::string line = platform::cp932::FromUtf8("今日は空が青い。先生と学校へ行く、それでも雨は降らない。").value();
    const std::size_t perBlock = kScriptSize / kLabels;
    for (int i = 0; script.size() < kScriptSize; ++i) {
      const std::size_t start = script.size();
      script += "L" + std::to_string(i) + ":\n#" + std::to_string(1 + i % 9) + "\n";
      script += "$M" + std::to_string(i % kMacros) + "\n&CG_BG(FOREST)\n;" + std::to_string(i) + "\n";
      while (script.size() - start + line.size() + 2 < perBlock) script += line + "\n";
      script += "\n";
    }
    WriteFile("start.txt", script);
    platform::FilePtr text = platform::OpenFile(folder + "start.txt", "rb");
    platform::FilePtr ols = platform::OpenFile(folder + "start.OLS", "wb");
    WriteContainer(text.get(), ols.get());
    ols.reset();
    platform::ReadWholeFile(folder + "start.OLS", container);
    platform::DeleteFile(folder + "start.txt");
  }
  ~Game() { std::system(("rm -rf '" + native + "'").c_str()); }
  void WriteFile(const std::string& name, const std::string& bytes) {
    platform::FilePtr f = platform::OpenFile(folder + name, "wb");
    std::fwrite(bytes.data(), 1, bytes.size(), f.get());
  }

  std::string native, folder, script, container;
};

Game& TheGame() {
  static Game game;
  return game;
}

void BM_InflateAndClassify(benchmark::State& state) {
  Game& game = TheGame();
  CZStream z;
  for (auto _ : state) {
    platform::FilePtr source(fmemopen(game.container.data(), game.container.size(), "rb"));
    std::fseek(source.get(), 13, SEEK_SET);
    platform::FilePtr sink = platform::OpenFile(game.folder + "~baseline.tmp", "w+b");
    if (z.DecompressFile(source.get(), sink.get()) != CZStream::kOk) state.SkipWithError("inflate failed");
    std::rewind(sink.get());
    std::size_t leads = 0;
    for (int c; (c = getc_unlocked(sink.get())) != EOF;) {
      if (platform::cp932::IsLeadByte(static_cast<unsigned char>(c))) {
        ++leads;
        getc_unlocked(sink.get());
      }
    }
    benchmark::DoNotOptimize(leads);
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * game.script.size()));
}

// Opens the game's start.OLS on every iteration, and with `readToEnd` plays it to its end.
void OpenScenarioLoop(benchmark::State& state, bool readToEnd) {
  Game& game = TheGame();
  platform::NullBackend backend;
  GameSettings settings(game.folder);
  settings.ReadConfiguration();
  settings.author.ScenarioDir = game.folder;
  settings.author.MacroFile = "macro.txt";
  CountingDisplay display(backend.queue());
  CSilentMusic music;
  CScenarioProcessor sp(MakeEngineContext(settings, backend));
  sp.SetDisplay(&display);
  sp.SetMusicControl(&music);
  sp.Create();
  for (auto _ : state) {
    sp.SetReloadMacros(1);
    if (sp.OpenScenario("start") != 0) state.SkipWithError("OpenScenario failed");
    while (readToEnd && sp.scriptOpen()) sp.ReadStep();
    backend.queue().Remove(&sp, 0, 0xFFFF);
  }
  if (readToEnd && display.shown == 0) state.SkipWithError("nothing was read");
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * game.script.size()));
}

void BM_OpenAndReadToEnd(benchmark::State& state) { OpenScenarioLoop(state, true); }
// The share of the whole that opening alone takes (inflate, macros, label index, the copy).
void BM_OpenOnly(benchmark::State& state) { OpenScenarioLoop(state, false); }

void Configure(benchmark::internal::Benchmark* b) { bench::Figure(b)->Unit(benchmark::kMillisecond); }

// The console report, then the medians and p99s as ratios to the baseline's.
class RatioReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    ConsoleReporter::ReportRuns(runs);
    for (const Run& run : runs) {
      if (run.run_type == Run::RT_Aggregate) times_[run.run_name.function_name][run.aggregate_name] = run.GetAdjustedRealTime();
    }
  }
  void Finalize() override {
    ConsoleReporter::Finalize();
    auto& base = times_["BM_InflateAndClassify"];
    if (base["median"] <= 0 || base["p99"] <= 0) return;
    for (const char* name : {"BM_OpenAndReadToEnd", "BM_OpenOnly"}) {
      auto& ours = times_[name];
      std::printf("%s / BM_InflateAndClassify: median %.2fx, p99 %.2fx\n", name, ours["median"] / base["median"],
                  ours["p99"] / base["p99"]);
    }
  }

 private:
  std::map<std::string, std::map<std::string, double>> times_;
};

}  // namespace

BENCHMARK(BM_InflateAndClassify)->Apply(Configure);
BENCHMARK(BM_OpenAndReadToEnd)->Apply(Configure);
BENCHMARK(BM_OpenOnly)->Apply(Configure);

// Repetitions run interleaved, so load from elsewhere falls on both sides alike.
int main(int argc, char** argv) {
  RatioReporter reporter;
  return bench::RunInterleaved(argc, argv, &reporter);
}
