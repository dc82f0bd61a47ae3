// Fuzzes the label index: any script bytes index without a crash, every entry is a name of label
// bytes before a ":" at its position, and jumping to an entry's name lands on its first entry.
#include <cstdint>
#include <cstdio>
#include <string>

#include "fuzzgame.h"
#include "scenario/labelindex.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static fuzzing::FuzzGame game;
  game.Reset();
  std::string script(fuzzing::Bytes(data, size));
  std::FILE* file = fmemopen(script.data(), script.size(), "rb");
  if (!file) std::abort();
  CLabelIndex index;
  index.BuildLabelIndex(file, "fuzz.txt");
  for (const LabelEntry& entry : index.entries()) {
    const auto at = static_cast<std::size_t>(entry.position);
    if (at + entry.name.size() >= script.size() || script[at + entry.name.size()] != ':') __builtin_trap();
    if (entry.name.empty()) continue;
    if (index.JumpToLabel(file, entry.name) != 0) __builtin_trap();
    if (std::ftell(file) != *index.Find(entry.name)) __builtin_trap();
  }
  std::fclose(file);
  return 0;
}
