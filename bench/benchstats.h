// What the benchmark programs share: nearest-rank percentiles, a stopwatch of real and CPU time,
// the standard figure set-up, an interleaved run and zlib's own one-call deflate as a baseline.
#pragma once

#include <benchmark/benchmark.h>
#include <zlib.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <ctime>
#include <map>
#include <string>
#include <utility>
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

// A figure: a benchmark, the baseline it is divided by, and its limit in CPU time (0: none).
struct Ratio {
  std::string figure;
  std::string baseline;
  double limit = 0;
};

// The console report, then each figure's median and p99 as ratios to its baseline's, in real time
// and in CPU time.
class RatioReporter : public benchmark::ConsoleReporter {
 public:
  explicit RatioReporter(std::vector<Ratio> ratios) : ratios_(std::move(ratios)) {}

  void ReportRuns(const std::vector<Run>& runs) override {
    ConsoleReporter::ReportRuns(runs);
    for (const Run& run : runs) {
      if (run.run_type != Run::RT_Aggregate) continue;
      Times& t = times_[run.run_name.function_name][run.aggregate_name];
      t.real = run.GetAdjustedRealTime();
      t.cpu = run.GetAdjustedCPUTime();
    }
  }

  void Finalize() override {
    ConsoleReporter::Finalize();
    std::printf("\n%-48s %11s %9s %10s %9s\n", "figure / baseline", "real median", "real p99", "CPU median", "CPU p99");
    for (const Ratio& r : ratios_) {
      auto& base = times_[r.baseline];
      auto& ours = times_[r.figure];
      if (base["median"].real <= 0 || base["p99"].real <= 0 || ours["median"].real <= 0) continue;
      const double cpu = ours["median"].cpu / base["median"].cpu;
      std::printf("%-48s %10.3fx %8.3fx %9.3fx %8.3fx", (r.figure + " / " + r.baseline).c_str(), ours["median"].real / base["median"].real,
                  ours["p99"].real / base["p99"].real, cpu, ours["p99"].cpu / base["p99"].cpu);
      if (r.limit > 0) std::printf("   limit %.2fx (CPU): %s", r.limit, cpu <= r.limit ? "ok" : "OVER");
      std::printf("\n");
    }
  }

 private:
  std::vector<Ratio> ratios_;
  std::map<std::string, std::map<std::string, Times>> times_;
};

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
