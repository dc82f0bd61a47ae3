// A headless game with its own temporary folder and a captured debug log, for the scenario file
// tests; also runs python3 for the interoperability checks.
#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "common/log.h"
#include "platform/cp932.h"
#include "platform/filesystem.h"
#include "support/testgame.h"

namespace scenario_test {

class ScenarioTestGame : public testing_support::TestGame {
 public:
  ScenarioTestGame() : TestGame("[Debug]\nDebugMode=1\n") {
    // Temporary files go to a folder of this game, so tests running side by side stay apart.
    folder.Write("tmp/.keep", "");
    folder.Write("Orvex.cfg", "[Debug]\nDebugMode=1\n[Directory]\nTmp=" + folder.engine() + "tmp\n");
    CLogPane::Instance().SetEcho(false);
    CLogPane::Instance().Clear();
  }
  ~ScenarioTestGame() {
    CLogPane::Instance().Clear();
    CLogPane::Instance().SetEcho(true);
  }

  // The engine path of a file below the game folder ('/' or '\' separated).
  std::string Path(std::string_view relative) const {
    std::string p = folder.engine() + std::string(relative);
    for (char& c : p) {
      if (c == '/') c = '\\';
    }
    return p;
  }
  // The log since the last call, as UTF-8 with LF line ends.
  std::string TakeLog() {
    std::string text = CLogPane::Instance().text();
    CLogPane::Instance().Clear();
    std::string lf;
    for (std::size_t i = 0; i < text.size(); ++i) {
      if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') continue;
      lf += text[i];
    }
    return platform::cp932::ToUtf8(lf);
  }
  // Runs a python3 program in the game folder with the given arguments; its standard output, or
  // nothing when it failed.
  std::optional<std::string> RunPython(std::string_view program, const std::string& arguments = "") const {
    folder.Write("program.py", program);
    std::string command = "cd '" + folder.native() + "' && python3 program.py " + arguments;
    std::FILE* pipe = popen(command.c_str(), "r");
    if (!pipe) return std::nullopt;
    std::string out;
    char block[4096];
    std::size_t n;
    while ((n = std::fread(block, 1, sizeof block, pipe)) > 0) out.append(block, n);
    if (pclose(pipe) != 0) return std::nullopt;
    return out;
  }
};

// Shift-JIS bytes of UTF-8 test text.
inline std::string Sjis(std::string_view utf8) { return platform::cp932::FromUtf8(utf8).value(); }

inline bool HavePython() { return std::system("python3 -c 'import zlib, codecs' >/dev/null 2>&1") == 0; }

#define SKIP_WITHOUT_PYTHON() \
  if (!scenario_test::HavePython()) GTEST_SKIP() << "python3 with zlib is not installed"

}  // namespace scenario_test
