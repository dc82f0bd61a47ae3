// Fuzzes the macro file loader and the expansion pass: the input's first line (up to a NUL) is
// the macro file, the rest the scenario text expanded with it. Both must finish without a crash
// and within the expansion bounds (a copy many times its script's size would fill the disk).
#include <cstdint>
#include <cstdio>
#include <string>

#include "fuzzgame.h"
#include "scenario/macros.h"
#include "scenario/tempfiles.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static fuzzing::FuzzGame game("[System]\nName1=TARO\nName2=$1$1$1\n");
  game.Reset();
  const std::string_view bytes = fuzzing::Bytes(data, size);
  const std::size_t split = std::min(bytes.find('\0'), bytes.size());
  const std::string macroPath = game.Write("macro.txt", bytes.substr(0, split));
  std::string script(bytes.substr(std::min(split + 1, bytes.size())));

  CMacroDefinitions definitions(game.settings->author.Names);
  CTempFileList tempFiles;
  if (definitions.LoadMacroFile(macroPath, tempFiles) < 0) __builtin_trap();

  char* out = nullptr;
  std::size_t outSize = 0;
  std::FILE* destination = open_memstream(&out, &outSize);
  if (!destination) std::abort();
  std::string copy;
  if (definitions.ExpandMacros(script, "fuzz.txt", destination, "copy.txt", copy) != 0) __builtin_trap();
  std::fclose(destination);
  // What was written is what the pass returns, and every line of it ends in an LF.
  if (std::string_view(out, outSize) != copy || (!copy.empty() && copy.back() != '\n')) __builtin_trap();
  // The copy grows by at most the whole-copy bound plus one line's, and an LF a line.
  if (outSize > 2 * script.size() + 1 + CMacroDefinitions::kMaxCopyGrowthBytes + CMacroDefinitions::kMaxLineGrowthBytes) {
    __builtin_trap();
  }
  std::free(out);
  return 0;
}
