// OpenScenario of a 4 MiB container (inflate, a few hundred macros, 20,000 labels) and reading it
// to its end, against zlib's inflate of it plus one lead-byte pass over the text; ratios in real
// and CPU time (the temporary files are on the disk, so real time may wait on it); and orvex-lint's
// check of the same game against opening and reading it to its end.
#include <benchmark/benchmark.h>
#include <sys/stat.h>
#include <zlib.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>
#include <vector>

#include "app/processorstoryhost.h"
#include "common/enginecontext.h"
#include "common/settings.h"
#include "gamecheck/game.h"
#include "gamecheck/lint.h"
#include "platform/cp932.h"
#include "platform/filesystem.h"
#include "platform/null/nullbackend.h"
#include "savedata/archive.h"
#include "savedata/scenerecord.h"
#include "savedata/userdata.h"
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
    std::string cfg = "[Directory]\nTmp=" + folder + "\n[Scenario]\nInitialFile=start\nDir=" + folder +
                      "\nMacroFile=macro.txt\n[Graphics]\nBGDir=" + folder + "\n";
    WriteFile("Orvex.cfg", cfg);

    std::string macros;
    for (int i = 0; i < kMacros; ++i) macros += "MACRO M" + std::to_string(i) + " = &PARAMATER(M" + std::to_string(i) + "+1)\n";
    macros += "ALIAS FOREST = BG\\FOREST.OGF\n";
    WriteFile("macro.txt", macros);
    mkdir((native + "/BG").c_str(), 0700);
    WriteFile("BG\\FOREST.OGF", "");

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

// The floor: zlib's own inflate of the container into a file and one lead-byte pass over it.
void BM_InflateAndClassify(benchmark::State& state) {
  Game& game = TheGame();
  std::vector<unsigned char> out(CZStream::kBufferSize);
  for (auto _ : state) {
    platform::FilePtr sink = platform::OpenFile(game.folder + "~baseline.tmp", "w+b");
    z_stream z{};
    inflateInit(&z);
    z.next_in = reinterpret_cast<Bytef*>(game.container.data() + kContainerMagic.size());
    z.avail_in = static_cast<uInt>(game.container.size() - kContainerMagic.size());
    int rc = Z_OK;
    while (rc == Z_OK) {
      z.next_out = out.data();
      z.avail_out = static_cast<uInt>(out.size());
      rc = inflate(&z, Z_NO_FLUSH);
      std::fwrite(out.data(), 1, out.size() - z.avail_out, sink.get());
    }
    inflateEnd(&z);
    if (rc != Z_STREAM_END) state.SkipWithError("inflate failed");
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
    // Each pass is a new story: the labels passed do not pile up over hundreds of passes.
    sp.SetPassedLabels({});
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

// A display with a scene record, so the snapshot at every label has the display's part too.
class SceneDisplay final : public CSilentDisplay, public CSceneRecord {
 public:
  using CSilentDisplay::CSilentDisplay;
  void SerializeScene(CArchiveWriter& ar) override { scene.Write(ar); }
  void SerializeScene(CArchiveReader& ar) override { scene = SavedScene::Read(ar); }
  SavedScene scene;
};

// A script of `labels` labels, each with a command and a comment, played to its end with the
// user data taking the snapshot at every label; real and CPU seconds per label.
bench::Times LabelDenseRun(Game& game, int labels) {
  const std::string name = "dense" + std::to_string(labels);
  std::string script;
  for (int i = 0; i < labels; ++i) script += "LABEL" + std::to_string(i) + ":\n&PARAMATER(P" + std::to_string(i % 50) + "+1)\n;c\n";
  game.WriteFile(name + ".txt", script);
  platform::NullBackend backend;
  GameSettings settings(game.folder);
  settings.ReadConfiguration();
  settings.author.ScenarioDir = game.folder;
  const EngineContext context = MakeEngineContext(settings, backend);
  SceneDisplay display(backend.queue());
  CSilentMusic music;
  CScenarioProcessor sp(context);
  CProcessorStoryHost host(sp, display, &music, [] {});
  CUserData userData(context, host);
  sp.SetDisplay(&display);
  sp.SetMusicControl(&music);
  sp.SetUserData(&userData);
  sp.Create();
  bench::Stopwatch watch;
  sp.OpenScenario(name);
  while (sp.scriptOpen()) sp.ReadStep();
  bench::Times t = watch.Elapsed();
  backend.queue().Remove(&sp, 0, 0xFFFF);
  if (sp.passedLabels().names().size() != static_cast<std::size_t>(labels)) t.real = t.cpu = 0;
  t.real /= labels, t.cpu /= labels;
  return t;
}

// The time per label of a 32,000-label script over that of a 1,000-label one, both run in each
// repetition: a snapshot whose cost grew with the history would make it grow with the script.
void BM_LabelDenseRun(benchmark::State& state) {
  Game& game = TheGame();
  std::vector<double> real, cpu;
  for (auto _ : state) {
    const bench::Times small = LabelDenseRun(game, 1000);
    const bench::Times large = LabelDenseRun(game, 32000);
    if (small.real <= 0 || large.real <= 0) state.SkipWithError("a label was not passed");
    real.push_back(large.real / small.real);
    cpu.push_back(large.cpu / small.cpu);
    state.counters["us_per_label_1k"] = small.cpu * 1e6;
    state.counters["us_per_label_32k"] = large.cpu * 1e6;
  }
  state.counters["per_label_32k_over_1k_x"] = bench::Percentile(real, 0.5);
  state.counters["cpu_per_label_32k_over_1k_x"] = bench::Percentile(cpu, 0.5);
  state.counters["limit_x"] = 2;
}

// orvex-lint's whole check of the game: the container, the macros, every line sorted as the
// reader sorts it, every command through the interpreter's frame, labels, pictures.
void BM_Lint(benchmark::State& state) {
  Game& game = TheGame();
  std::string finding;
  for (auto _ : state) {
    gamecheck::Game opened(game.native);
    if (!opened.error().empty()) state.SkipWithError(opened.error().c_str());
    const gamecheck::LintReport report = gamecheck::Lint(opened);
    for (const gamecheck::Diagnostic& d : report.diagnostics) {
      if (d.severity == gamecheck::Severity::Error) finding = d.file + ": " + d.message;
    }
    if (report.statistics.textBlocks == 0) state.SkipWithError("nothing was read");
  }
  if (!finding.empty()) state.SkipWithError(("the benchmark's game has errors: " + finding).c_str());
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * game.script.size()));
}

void Configure(benchmark::internal::Benchmark* b) { bench::Figure(b)->Unit(benchmark::kMillisecond); }

}  // namespace

BENCHMARK(BM_InflateAndClassify)->Apply(Configure);
BENCHMARK(BM_OpenAndReadToEnd)->Apply(Configure);
BENCHMARK(BM_OpenOnly)->Apply(Configure);
BENCHMARK(BM_Lint)->Apply(Configure);
BENCHMARK(BM_LabelDenseRun)->Iterations(5)->Unit(benchmark::kMillisecond);

// Repetitions run interleaved, so load from elsewhere falls on both sides alike.
int main(int argc, char** argv) {
  // The reader's one SIMD loop is built for the compiler's baseline, with no choice at run time.
#if defined(__SSE2__)
  benchmark::AddCustomContext("reader_simd", "SSE2 (runs of double-byte text)");
#else
  benchmark::AddCustomContext("reader_simd", "none");
#endif
  bench::RatioReporter reporter({{"BM_OpenAndReadToEnd", "BM_InflateAndClassify", 2.5}, {"BM_OpenOnly", "BM_InflateAndClassify", 0},
                                {"BM_Lint", "BM_OpenAndReadToEnd", 2}});
  return bench::RunInterleaved(argc, argv, &reporter);
}
