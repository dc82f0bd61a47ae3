// The options every authoring tool answers alike, before it looks at any file.
#pragma once

#include <cstdio>
#include <cstring>
#include <optional>

// --help prints `usage` on stdout, --version the tool's name and version; both end the tool with
// status 0. Nothing for any other command line.
inline std::optional<int> AnswerHelpOrVersion(int argc, char** argv, const char* tool, const char* usage) {
  if (argc != 2) return std::nullopt;
  if (std::strcmp(argv[1], "--help") == 0) {
    std::fputs(usage, stdout);
    return 0;
  }
  if (std::strcmp(argv[1], "--version") == 0) {
    std::printf("%s %s\n", tool, ORVEX_VERSION);
    return 0;
  }
  return std::nullopt;
}

// A bad command line: the usage on stderr, status 2.
inline int UsageError(const char* usage) {
  std::fputs(usage, stderr);
  return 2;
}
