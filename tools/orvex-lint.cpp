// orvex-lint: checks a game's scripts, macro files, pictures and music without playing it.
//
//   orvex-lint [--json] [GAME_DIR]
//
// Findings are "FILE:LINE: error|warning: message [kind]" with the lines the author wrote, then
// statistics. Exit status 0 when nothing is an error, 1 otherwise, 2 for a bad command line.
#include <cstdio>
#include <cstring>
#include <string>

#include "gamecheck/game.h"
#include "gamecheck/lint.h"
#include "tooloptions.h"

namespace {

constexpr const char* kUsage =
    "usage: orvex-lint [--json] [GAME_DIR]\n"
    "       orvex-lint --help | --version\n";

}  // namespace

int main(int argc, char** argv) {
  if (const std::optional<int> answered = AnswerHelpOrVersion(argc, argv, "orvex-lint", kUsage)) return *answered;
  bool json = false;
  std::string folder = ".";
  int folders = 0;
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--json") == 0) {
      json = true;
    } else if (argv[i][0] == '-' || ++folders > 1) {
      return UsageError(kUsage);
    } else {
      folder = argv[i];
    }
  }
  gamecheck::Game game(folder);
  if (!game.error().empty()) {
    std::fprintf(stderr, "orvex-lint: %s\n", game.error().c_str());
    return 1;
  }
  const gamecheck::LintReport report = gamecheck::Lint(game);
  const std::string out = json ? gamecheck::FormatLintJson(report) : gamecheck::FormatLintText(report);
  std::fwrite(out.data(), 1, out.size(), stdout);
  return report.Count(gamecheck::Severity::Error) == 0 ? 0 : 1;
}
