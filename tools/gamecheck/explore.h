// orvex-explore: the real engine plays every choice path of a game headless, depth first, with
// states told apart by scenario file, label and the parameters the scripts test, so loops and
// merging paths are played once.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "gamecheck/game.h"
#include "gamecheck/lint.h"

namespace gamecheck {

struct ExploreOptions {
  std::size_t maxStates = 100000;       // distinct states played
  std::uint64_t maxSteps = 20000000;    // reading steps and labels passed, in all
};

// One pick on the way to something: the menu's place and the text picked (UTF-8).
struct Pick {
  std::string at;  // "FILE/LABEL" of the state whose reading offered the menu
  std::string text;
};

struct ReachedEnding {
  std::string story;
  std::string name;  // UTF-8
  std::vector<Pick> picks;
};

struct ErrorPath {
  std::string story;
  std::string message;
  std::vector<Pick> picks;
};

// A path that comes back to a state it has already been in.
struct Loop {
  std::string story;
  std::string from;  // "FILE/LABEL" where it turns back
  std::string to;    // "FILE/LABEL" it turns back to
};

struct UnreachedLabel {
  std::string story;
  std::string file;  // shown
  int line = 0;
  std::string label;
};

struct ExploreReport {
  std::vector<ReachedEnding> endings;
  std::vector<UnreachedLabel> unreached;
  std::vector<std::string> cgRoom;  // event pictures a player can see and the CG room keeps
  std::vector<std::pair<std::string, std::string>> eventPictures;  // (story, picture) seen
  std::vector<ErrorPath> errors;
  std::vector<Loop> loops;
  std::size_t states = 0;
  std::uint64_t steps = 0;
  int finished = 0;  // paths that reach the end of the story
  std::string cut;   // why the exploration stopped early, empty when it covered everything
  std::string graph;  // the branch graph in Graphviz's language
};

// Explores every story of `game`; `lint` is the game's check (for its files, labels and tested
// parameters). A game with damaged files is not played.
ExploreReport Explore(Game& game, const LintReport& lint, const ExploreOptions& options = {});

std::string FormatExploreText(const ExploreReport& report);
std::string FormatExploreJson(const ExploreReport& report);

}  // namespace gamecheck
