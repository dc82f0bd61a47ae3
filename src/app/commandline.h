// The orvex program's command line: every option is parsed here and nowhere else.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

struct CommandLine {
  bool headless = false;          // null platform, virtual time
  std::optional<double> runFor;   // seconds of program time until a close request
  bool debug = false;             // DebugMode on
  bool help = false;
  bool version = false;
  // --scenario NAME[:LABEL]: the story starts at once with this file (label empty: "S").
  std::string scenario;
  std::string scenarioLabel;
  // --autoplay[=SEED]: click waits answered, choices picked (the first, or at random from SEED).
  bool autoplay = false;
  std::optional<std::uint32_t> autoplaySeed;
  std::string screenshot;         // --screenshot FILE.png: native path, written at the end
  std::string inputScript;        // --input FILE: native path of timed clicks and keys
  // --step-bound N: a headless run ends after N reader steps in a row without any wait.
  std::uint64_t stepBound = 1000000;
  std::string gameDir;            // native path; empty: the bundled demo game
  std::string error;              // set when the line cannot be used
};

CommandLine ParseCommandLine(const std::vector<std::string>& args);
// The --help text.
std::string CommandLineUsage();
