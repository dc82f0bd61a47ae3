// orvex-explore over every path of the bundled demo (its check included), which should take well
// under a second; opening the demo's first scenario once is shown beside it for scale.
#include <benchmark/benchmark.h>

#include <string>

#include "gamecheck/explore.h"
#include "gamecheck/game.h"
#include "gamecheck/lint.h"

#include "benchstats.h"

namespace {

void BM_ExploreDemo(benchmark::State& state) {
  std::size_t endings = 0;
  for (auto _ : state) {
    gamecheck::Game game(ORVEX_DEMO_DIR);
    if (!game.error().empty()) state.SkipWithError(game.error().c_str());
    const gamecheck::LintReport lint = gamecheck::Lint(game);
    endings = gamecheck::Explore(game, lint).endings.size();
  }
  if (endings != 3) state.SkipWithError("the demo's three endings were not all reached");
}

void BM_LintDemo(benchmark::State& state) {
  for (auto _ : state) {
    gamecheck::Game game(ORVEX_DEMO_DIR);
    benchmark::DoNotOptimize(gamecheck::Lint(game).diagnostics.size());
  }
}

void Configure(benchmark::internal::Benchmark* b) { bench::Figure(b)->Unit(benchmark::kMillisecond); }

}  // namespace

BENCHMARK(BM_ExploreDemo)->Apply(Configure);
BENCHMARK(BM_LintDemo)->Apply(Configure);

int main(int argc, char** argv) { return bench::RunInterleaved(argc, argv); }
