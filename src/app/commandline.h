// The orvex program's command line: every option is parsed here and nowhere else.
#pragma once

#include <optional>
#include <string>
#include <vector>

struct CommandLine {
  bool headless = false;          // null platform, virtual time
  std::optional<double> runFor;   // seconds of program time until a close request
  bool debug = false;             // DebugMode on
  bool help = false;
  bool version = false;
  std::string gameDir;            // native path; empty: the bundled demo game
  std::string error;              // set when the line cannot be used
};

CommandLine ParseCommandLine(const std::vector<std::string>& args);
// The --help text.
std::string CommandLineUsage();
