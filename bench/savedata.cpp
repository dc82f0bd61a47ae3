// Saved state of a long game (10,000 labels passed, 200 parameters): the snapshot taken at every
// label (kept in memory, its label strings encoded once), a save and a load, each against the
// plain file and zlib work it cannot avoid.
#include <benchmark/benchmark.h>
#include <zlib.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "common/enginecontext.h"
#include "common/settings.h"
#include "platform/filesystem.h"
#include "platform/null/nullbackend.h"
#include "savedata/archive.h"
#include "savedata/processorarchive.h"
#include "savedata/scenerecord.h"
#include "savedata/storyhost.h"
#include "savedata/userdata.h"
#include "scenario/namelist.h"
#include "scenario/parameters.h"
#include "scenario/tempfiles.h"

#include "benchstats.h"

namespace {

// Times CUserData's TakeSnapshot, LoadGame and SaveGame on a made-up story, each beside a baseline
// that handles the archive bytes of an equally filled host. BenchHost plays the running story and
// hands out its scene through this class, which passes both directions of serialisation to
// SavedScene. Game supplies the folder, settings and backend that all benchmarks share. Each
// benchmark calls TheGame first and builds its host before the loop, so that this setup is not
// timed.
class BenchScene final : public CSceneRecord {
 public:
  void SerializeScene(CArchiveWriter& ar) override { scene.Write(ar); }
  void SerializeScene(CArchiveReader& ar) override { scene = SavedScene::Read(ar); }
  SavedScene scene;
};

// Holds the story in plain public fields, and most of the interface just reads or sets them. Every
// instance starts with the same contents, so separate benchmarks work on equal data.
class BenchHost final : public CStoryHost {
 public:
  BenchHost() {
    // Spreads 10,000 distinct labels over 40 scenario names: i = 41 gives SCENARIO1.OLS/LABEL41.
    for (int i = 0; i < 10000; ++i) labels.Add("SCENARIO" + std::to_string(i % 40) + ".OLS/LABEL" + std::to_string(i));
    // Values differ from one parameter to the next, for example PARAM3 holds 21 and PARAM199 holds
    // 1393.
    for (int i = 0; i < 200; ++i) params.SetParam("PARAM" + std::to_string(i), i * 7);
    scene.scene.sceneName = "BG01";
    scene.scene.costumes = {{"YUKI", "SEIFUKU"}, {"AOI", "SHIFUKU"}};
    scene.scene.characters = {{"YUKI", "EGAO", "SEIFUKU", 0, 160}, {"AOI", "NORMAL", "SHIFUKU", 0, 480}};
  }
  const CLabelHistory& PassedLabels() const override { return labels; }
  void SetPassedLabels(std::vector<std::string> l) override { labels.Assign(std::move(l)); }
  const std::string& EventPictureName() const override { return eventPicture; }
  void SetEventPictureName(std::string name) override { eventPicture = std::move(name); }
  CScenarioParams& Params() override { return params; }
  std::int32_t MusicTrack() const override { return track; }
  void SetMusicTrack(std::int32_t t) override { track = t; }
  CSceneRecord& Scene() override { return scene; }
  CNameList& EndingList() override { return endings; }
  CNameList& SeenCGList() override { return seen; }
  CTempFileList& TempFiles() override { return temp; }
  // There is no music control here, although MusicTrack still reports a track number.
  CMusicControl* Music() override { return nullptr; }
  // Clears only the parameters and labels; the scene, event picture, track and lists keep their
  // contents.
  void ResetStory() override {
    params.Clear();
    labels.Clear();
  }
  void SetReloadMacros() override {}
  int OpenScenario(const std::string&, const std::string&) override { return 0; }
  void ClearButtons() override {}
  void SetPhase(SP_PhaseValue) override {}

  CLabelHistory labels;
  std::string eventPicture = "EV01";
  CScenarioParams params;
  std::int32_t track = 3;
  BenchScene scene;
  CNameList endings, seen;
  CTempFileList temp;
};

// A game folder in the temporary folder with its settings.
struct Game {
  Game() {
    std::string pattern = (std::filesystem::temp_directory_path() / "orvex-bench-XXXXXX").string();
    // mkdtemp replaces the six X characters in place, so it needs the writable buffer of pattern
    // and not a constant string.
    folder = mkdtemp(pattern.data());
    std::filesystem::create_directories(folder + "/save");
    // The trailing backslash matters: the configuration text below appends save directly to root.
    const std::string root = platform::EnginePath(folder) + "\\";
    std::FILE* cfg = std::fopen((folder + "/Orvex.cfg").c_str(), "wb");
    const std::string text = "[System]\nSaveDir=" + root + "save\n[Directory]\nTmp=" + root + "\n";
    std::fwrite(text.data(), 1, text.size(), cfg);
    std::fclose(cfg);
    // Comes after the configuration file is closed, so that its text is on hand when
    // ReadConfiguration runs.
    settings = std::make_unique<GameSettings>(root);
    settings->ReadConfiguration();
  }
  ~Game() {
    // Lets go of the settings while the folder they refer to still exists, then deletes the folder
    // with everything saved in it.
    settings.reset();
    std::filesystem::remove_all(folder);
  }
  EngineContext context() { return MakeEngineContext(*settings, backend); }
  std::string folder;
  platform::NullBackend backend;
  std::unique_ptr<GameSettings> settings;
};

// The folder is made on the first call and removed when the static object is destroyed at normal
// program exit, so all benchmarks in a run use the same one.
Game& TheGame() {
  static Game game;
  return game;
}

// Serialises the host into a fresh writer, together with the settings' another member, and returns
// the bytes. The baselines use them as their data.
std::string Archive(BenchHost& host) {
  CArchiveWriter ar;
  WriteProcessorArchive(ar, host, TheGame().settings->another);
  return ar.Take();
}

// Baseline of the snapshot: the same bytes written to the same kind of file in one call.
void BM_PlainSnapshotWrite(benchmark::State& state) {
  TheGame();
  BenchHost host;
  const std::string bytes = Archive(host);
  const std::string path = TheGame().folder + "/plain.tmp";
  for (auto _ : state) {
    std::FILE* f = std::fopen(path.c_str(), "wb");
    std::fwrite(bytes.data(), 1, bytes.size(), f);
    std::fclose(f);
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * bytes.size()));
}

void BM_TakeSnapshot(benchmark::State& state) {
  TheGame();
  BenchHost host;
  CUserData data(TheGame().context(), host);
  for (auto _ : state) data.TakeSnapshot();
  // Builds the archive once more just for its size, after the loop has ended and the timer has
  // stopped.
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * Archive(host).size()));
}

// Baseline of loading: reading the file and inflating it in one zlib call.
void BM_ReadAndUncompress(benchmark::State& state) {
  TheGame();
  BenchHost host;
  const std::string archive = Archive(host);
  const std::string compressed = bench::ZlibCompress(archive);
  const std::string path = TheGame().folder + "/save/raw.bin";
  std::FILE* f = std::fopen(path.c_str(), "wb");
  std::fwrite(compressed.data(), 1, compressed.size(), f);
  std::fclose(f);
  std::string out(archive.size(), '\0');
  for (auto _ : state) {
    std::string file;
    platform::ReadWholeFile(platform::EnginePath(path), file);
    // uncompress reads size as the room in out and overwrites it with the length produced, so it
    // is set again on every pass.
    uLongf size = out.size();
    uncompress(reinterpret_cast<Bytef*>(out.data()), &size, reinterpret_cast<const Bytef*>(file.data()), file.size());
    benchmark::DoNotOptimize(out.data());
  }
}

void BM_LoadGame(benchmark::State& state) {
  TheGame();
  BenchHost host;
  CUserData data(TheGame().context(), host);
  // Writes the slot that the loop reads back. If this fails, the benchmark is marked as skipped
  // and the loop body does not run.
  if (data.SaveGame("Save01") != 0) state.SkipWithError("SaveGame failed");
  // Loading goes into a second host, so the one that was saved is left as it was.
  BenchHost target;
  CUserData load(TheGame().context(), target);
  for (auto _ : state) {
    if (load.LoadGame("SAVE01") != 0) state.SkipWithError("LoadGame failed");
  }
}

// Baseline of saving: deflating the archive in one zlib call and writing it durably.
void BM_CompressAndWrite(benchmark::State& state) {
  TheGame();
  BenchHost host;
  const std::string archive = Archive(host);
  const std::string path = platform::EnginePath(TheGame().folder) + "\\save\\raw.bin";
  // Compression stays inside the loop because it is part of the cost that a save is compared with.
  for (auto _ : state) platform::WriteFileReplacing(path, bench::ZlibCompress(archive));
}

void BM_SaveGame(benchmark::State& state) {
  TheGame();
  BenchHost host;
  CUserData data(TheGame().context(), host);
  for (auto _ : state) {
    if (data.SaveGame("Save02") != 0) state.SkipWithError("SaveGame failed");
  }
}

void Configure(benchmark::internal::Benchmark* b) { bench::Figure(b)->Unit(benchmark::kMicrosecond); }

}  // namespace

BENCHMARK(BM_PlainSnapshotWrite)->Apply(Configure);
BENCHMARK(BM_TakeSnapshot)->Apply(Configure);
BENCHMARK(BM_ReadAndUncompress)->Apply(Configure);
BENCHMARK(BM_LoadGame)->Apply(Configure);
BENCHMARK(BM_CompressAndWrite)->Apply(Configure);
BENCHMARK(BM_SaveGame)->Apply(Configure);

BENCHMARK_MAIN();
