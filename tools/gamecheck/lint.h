// orvex-lint's checks: every scenario file a game can reach and its macro files, read with the
// engine's own container reader, macro expansion, label index, byte classes and command frame.
#pragma once

#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "gamecheck/game.h"

namespace gamecheck {

enum class Severity { Error, Warning };

// One finding, at a line of a file as its author wrote it (line 0: the file as a whole).
struct Diagnostic {
  std::string file;  // below the game folder, "/" separated
  int line = 0;
  Severity severity = Severity::Error;
  std::string kind;     // a short fixed name, e.g. "missing-label"
  std::string message;  // UTF-8
};

// A scenario file one story reaches, with the labels of its copy.
struct ScriptFile {
  std::string story;
  std::string name;   // the name the story opens it by, upper case (the first one met)
  std::string shown;  // its file below the game folder
  std::vector<std::pair<std::string, int>> labels;  // (name, line) in file order
};

// What the scripts do with a parameter: the numbers &IF compares it with and the changes
// &PARAMATER makes.
struct ParameterUse {
  std::set<std::int32_t> tested;
  bool set = false;
  bool rises = false;  // some change can make it larger (+n with n > 0, -n with n < 0)
  bool falls = false;  // some change can make it smaller
};

struct LintStatistics {
  int files = 0;
  int labels = 0;
  int menus = 0;    // &JUMP and &JUMPTEXT commands
  int choices = 0;  // their choices
  std::set<std::string> endings;  // UTF-8
  int textBlocks = 0;
  std::int64_t characters = 0;
  // Speaker (UTF-8; empty for narration) → (characters, blocks).
  std::map<std::string, std::pair<std::int64_t, int>> speakers;
};

struct LintReport {
  std::vector<Diagnostic> diagnostics;
  LintStatistics statistics;
  std::vector<ScriptFile> files;
  std::map<std::string, ParameterUse> parameters;  // by name (Shift-JIS, upper case)
  // A file the engine cannot read as a script at all (damaged container, binary data, runaway
  // macros): playing the game is pointless.
  bool damaged = false;

  int Count(Severity severity) const;
};

// Checks the whole game. The game's folder must have opened (game.error() empty).
LintReport Lint(Game& game);

// Compiler-style lines "FILE:LINE: severity: message", then the statistics.
std::string FormatLintText(const LintReport& report);
std::string FormatLintJson(const LintReport& report);

}  // namespace gamecheck
