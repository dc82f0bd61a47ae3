// CZStream against zlib's one-call functions on a 4 MiB script: inflate and deflate speed, and
// deflate output that is byte for byte zlib's default level; ratios in real and CPU time.
#include "scenario/zstream.h"

#include <benchmark/benchmark.h>
#include <zlib.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

#include "platform/filesystem.h"

#include "benchstats.h"

namespace {

constexpr std::size_t kScriptSize = 4 * 1024 * 1024;

// A script-like Shift-JIS text: commands, name lines, labels and lines of Japanese words.
const std::string& Script() {
  // Built on the first call and kept for the life of the program, so all four benchmarks work on
  // the same bytes and the returned reference stays valid.
  static const std::string script = [] {
    const std::vector<std::string> words = {"\x82\xa0\x82\xe8\x82\xaa\x82\xc6\x82\xa4",
                                            "\x8d\xa1\x93\xfa\x82\xcd",
                                            "\x90\xe6\x90\xb6",
                                            "\x8a\x77\x8d\x5a",
                                            "\x82\xbb\x82\xea\x82\xc5\x82\xe0",
                                            "\x81\x41",
                                            "\x81\x42",
                                            "\x83\x41\x83\x8a\x83\x58",
                                            "\x8b\xf3\x82\xaa",
                                            "\x90\xc2\x82\xa2",
                                            "\x82\xc8\x82\xf1\x82\xc4"};
    const std::vector<std::string> commands = {"&CG_BG(BG%02d)\r\n", "&LD(CH%02d,1)\r\n", "&SOUND(BGM%02d)\r\n",
                                               "&WAIT(%d00)\r\n",    "#%d\r\n",           "SCENE%04d:\r\n"};
    // The seed is fixed, so one run of the program can be compared with the next.
    std::mt19937 random(2026);
    std::string s;
    char buffer[64];
    while (s.size() < kScriptSize) {
      // About one line in four is a command; the others hold 3 to 14 words.
      if (random() % 4 == 0) {
        // Each format takes exactly one int, from 0 to 99, which is what lets them share this
        // call. With 7, the first gives &CG_BG(BG07) and the fourth &WAIT(700). A new format must
        // keep to one int and fit the 64 bytes.
        std::snprintf(buffer, sizeof buffer, commands[random() % commands.size()].c_str(),
                      static_cast<int>(random() % 100));
        s += buffer;
      } else {
        for (int n = 3 + random() % 12; n > 0; --n) s += words[random() % words.size()];
        s += "\r\n";
      }
    }
    // The loop stops at or just past the target, so the excess is cut off and the text may end in
    // the middle of a line.
    s.resize(kScriptSize);
    return s;
  }();
  return script;
}

const std::string& Compressed() {
  // Serves as input for both decompression benchmarks and as the reference that BM_CompressFile
  // compares its output with.
  static const std::string compressed = bench::ZlibCompress(Script());
  return compressed;
}

// The input in a memory stream (so both sides read from memory) and output to /dev/null.
platform::FilePtr MemoryFile(const std::string& bytes) {
  // The stream reads straight from the string's own memory, so the string must outlive it;
  // Script() and Compressed() do. The cast only satisfies the signature, since mode "rb" never
  // writes to the buffer.
  return platform::FilePtr(fmemopen(const_cast<char*>(bytes.data()), bytes.size(), "rb"));
}

void BM_ZlibUncompress(benchmark::State& state) {
  std::string out(Script().size(), '\0');
  for (auto _ : state) {
    // zlib takes the room available in size and returns the length written there, so it is set
    // anew for each call.
    uLongf size = out.size();
    int rc = uncompress(reinterpret_cast<Bytef*>(out.data()), &size,
                        reinterpret_cast<const Bytef*>(Compressed().data()), Compressed().size());
    if (rc != Z_OK || size != Script().size()) state.SkipWithError("uncompress failed");
    benchmark::DoNotOptimize(out.data());
  }
  // Throughput counts the uncompressed size in all four benchmarks, so inflate and deflate figures
  // share one scale.
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * Script().size()));
}

void BM_DecompressFile(benchmark::State& state) {
  CZStream z;
  platform::FilePtr sink(std::fopen("/dev/null", "wb"));
  for (auto _ : state) {
    // Each pass uses up its stream, so a new one is opened inside the timed loop, while z and the
    // sink are reused.
    platform::FilePtr source = MemoryFile(Compressed());
    if (z.DecompressFile(source.get(), sink.get()) != CZStream::kOk) state.SkipWithError("DecompressFile failed");
  }
  // Compressed size as a fraction of the script: 0.25 would mean a quarter.
  state.counters["compressed_to"] = static_cast<double>(Compressed().size()) / static_cast<double>(Script().size());
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * Script().size()));
}

void BM_ZlibCompress2(benchmark::State& state) {
  // compressBound gives the largest size the output can reach, so compress2 cannot run out of
  // room.
  std::string out(compressBound(Script().size()), '\0');
  for (auto _ : state) {
    uLongf size = out.size();
    if (compress2(reinterpret_cast<Bytef*>(out.data()), &size, reinterpret_cast<const Bytef*>(Script().data()),
                  Script().size(), Z_DEFAULT_COMPRESSION) != Z_OK) {
      state.SkipWithError("compress2 failed");
    }
    benchmark::DoNotOptimize(out.data());
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * Script().size()));
}

void BM_CompressFile(benchmark::State& state) {
  CZStream z;
  // Same bytes as compress2, checked once before timing.
  {
    std::string ours;
    // A mismatch returns before the timing loop, so no speed is reported for output that differs
    // from zlib's.
    if (z.CompressBytes(Script(), ours) != CZStream::kOk || ours != Compressed()) {
      state.SkipWithError("CompressFile output differs from compress2");
      return;
    }
  }
  platform::FilePtr sink(std::fopen("/dev/null", "wb"));
  for (auto _ : state) {
    platform::FilePtr source = MemoryFile(Script());
    if (z.CompressFile(source.get(), sink.get()) != CZStream::kOk) state.SkipWithError("CompressFile failed");
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * Script().size()));
}

void Configure(benchmark::internal::Benchmark* b) { bench::Figure(b)->Unit(benchmark::kMillisecond); }

}  // namespace

BENCHMARK(BM_ZlibUncompress)->Apply(Configure);
BENCHMARK(BM_DecompressFile)->Apply(Configure);
BENCHMARK(BM_ZlibCompress2)->Apply(Configure);
BENCHMARK(BM_CompressFile)->Apply(Configure);

// Repetitions of the four run interleaved, so that load from elsewhere on the machine falls on
// our loops and zlib's alike and the ratios stay fair.
int main(int argc, char** argv) {
  // Each entry pairs a CZStream benchmark with its zlib counterpart, under the function names
  // registered above.
  bench::RatioReporter reporter({{"BM_DecompressFile", "BM_ZlibUncompress", 0.4}, {"BM_CompressFile", "BM_ZlibCompress2", 0}});
  return bench::RunInterleaved(argc, argv, &reporter);
}
