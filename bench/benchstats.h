// What the benchmark programs share: nearest-rank percentiles, a stopwatch of real and CPU time,
// the standard figure set-up, an interleaved run and zlib's own one-call deflate as a baseline.
#pragma once

#include <benchmark/benchmark.h>
#include <zlib.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <ctime>
#include <string>
#include <vector>

namespace bench {

// The q-quantile (0 < q <= 1) of the samples by nearest rank.
inline double Percentile(std::vector<double> v, double q) {
  std::sort(v.begin(), v.end());
  const std::size_t index = static_cast<std::size_t>(std::ceil(q * static_cast<double>(v.size()))) - 1;
  return v[std::min(index, v.size() - 1)];
}

inline double Percentile99(const std::vector<double>& v) { return Percentile(v, 0.99); }

// Real and CPU time of this thread: a baseline that waits (on the disk, on the scheduler) shows
// the difference.
struct Times {
  double real = 0;
  double cpu = 0;
  Times& operator+=(const Times& o) {
    real += o.real, cpu += o.cpu;
    return *this;
  }
};

class Stopwatch {
 public:
  Stopwatch() { Restart(); }
  void Restart() { real_ = std::chrono::steady_clock::now(), cpu_ = ThreadCpu(); }
  Times Elapsed() const { return {std::chrono::duration<double>(std::chrono::steady_clock::now() - real_).count(), ThreadCpu() - cpu_}; }
  // The time since the last lap (or the start), and a new lap begins.
  Times Lap() {
    const Times t = Elapsed();
    Restart();
    return t;
  }

 private:
  static double ThreadCpu() {
    timespec ts{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) * 1e-9;
  }
  std::chrono::steady_clock::time_point real_;
  double cpu_ = 0;
};

// 30 repetitions reported as median, mean and p99.
inline benchmark::internal::Benchmark* Figure(benchmark::internal::Benchmark* b) {
  return b->Repetitions(30)->ReportAggregatesOnly(true)->ComputeStatistics("p99", Percentile99);
}

// Runs the registered benchmarks with their repetitions interleaved, so load from elsewhere on the
// machine falls on a figure and its baseline alike.
inline int RunInterleaved(int argc, char** argv, benchmark::BenchmarkReporter* reporter = nullptr) {
  std::vector<char*> args(argv, argv + argc);
  std::string interleave = "--benchmark_enable_random_interleaving=true";
  args.insert(args.begin() + 1, interleave.data());
  int count = static_cast<int>(args.size());
  benchmark::Initialize(&count, args.data());
  if (benchmark::ReportUnrecognizedArguments(count, args.data())) return 1;
  benchmark::RunSpecifiedBenchmarks(reporter);
  benchmark::Shutdown();
  return 0;
}

// zlib's compress2 at the default level: the baseline our stream loops are held against.
inline std::string ZlibCompress(const std::string& in) {
  uLongf size = compressBound(in.size());
  std::string out(size, '\0');
  compress2(reinterpret_cast<Bytef*>(out.data()), &size, reinterpret_cast<const Bytef*>(in.data()), in.size(),
            Z_DEFAULT_COMPRESSION);
  out.resize(size);
  return out;
}

}  // namespace bench
