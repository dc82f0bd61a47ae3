// orvex-explore: plays every choice path of a game headless and reports its endings, the labels
// no path reaches, the event pictures a player can see, loops and paths that end in an error.
//
//   orvex-explore [--json] [--graph FILE.dot] [--max-states N] [--max-steps N] [GAME_DIR]
//
// Exit status 0 when every path was played and none ends in an error, 1 otherwise (also for a
// game whose files are damaged: they are named as orvex-lint names them), 2 for a bad command line.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <unistd.h>
#include <string>

#include "gamecheck/explore.h"
#include "gamecheck/game.h"
#include "gamecheck/lint.h"
#include "tooloptions.h"

namespace {

constexpr const char* kUsage =
    "usage: orvex-explore [--json] [--graph FILE.dot] [--max-states N] [--max-steps N] [GAME_DIR]\n"
    "       orvex-explore --help | --version\n";

bool Number(const char* text, unsigned long long& out) {
  char* end = nullptr;
  out = std::strtoull(text, &end, 10);
  return *text >= '0' && *text <= '9' && *end == '\0' && out > 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (const std::optional<int> answered = AnswerHelpOrVersion(argc, argv, "orvex-explore", kUsage)) return *answered;
  bool json = false;
  std::string folder = ".";
  std::string graph;
  int folders = 0;
  gamecheck::ExploreOptions options;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    unsigned long long n = 0;
    if (arg == "--json") {
      json = true;
    } else if (arg == "--graph" && i + 1 < argc) {
      graph = argv[++i];
    } else if ((arg == "--max-states" || arg == "--max-steps") && i + 1 < argc && Number(argv[i + 1], n)) {
      ++i;
      if (arg == "--max-states") options.maxStates = n;
      if (arg == "--max-steps") options.maxSteps = n;
    } else if (arg[0] == '-' || ++folders > 1) {
      return UsageError(kUsage);
    } else {
      folder = arg;
    }
  }
  // The graph's path is taken before the game folder becomes the working folder.
  if (!graph.empty() && graph[0] != '/') {
    char* cwd = getcwd(nullptr, 0);
    if (cwd) graph = std::string(cwd) + "/" + graph;
    std::free(cwd);
  }
  gamecheck::Game game(folder);
  if (!game.error().empty()) {
    std::fprintf(stderr, "orvex-explore: %s\n", game.error().c_str());
    return 1;
  }
  const gamecheck::LintReport lint = gamecheck::Lint(game);
  if (lint.damaged) {
    std::fprintf(stderr, "orvex-explore: the game's files are damaged; it cannot be played:\n");
    for (const gamecheck::Diagnostic& d : lint.diagnostics) {
      if (d.kind == "damaged-container" || d.kind == "binary" || d.kind == "macro-runaway" || d.kind == "unreadable") {
        std::fprintf(stderr, "%s:%d: error: %s [%s]\n", d.file.c_str(), d.line, d.message.c_str(), d.kind.c_str());
      }
    }
    return 1;
  }
  const gamecheck::ExploreReport report = gamecheck::Explore(game, lint, options);
  const std::string out = json ? gamecheck::FormatExploreJson(report) : gamecheck::FormatExploreText(report);
  std::fwrite(out.data(), 1, out.size(), stdout);
  if (!graph.empty()) {
    std::ofstream file(graph, std::ios::binary | std::ios::trunc);
    file << report.graph;
    if (!file.flush()) {
      std::fprintf(stderr, "orvex-explore: cannot write the graph '%s'\n", graph.c_str());
      return 1;
    }
  }
  if (!report.cut.empty()) std::fprintf(stderr, "orvex-explore: %s\n", report.cut.c_str());
  return report.errors.empty() && report.cut.empty() ? 0 : 1;
}
