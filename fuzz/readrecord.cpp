// Fuzzes the read record's file: any bytes open as a record or are ignored without a crash, and
// what a save leaves opens to the same keys without further change.
#include <cstdint>
#include <string>

#include "fuzzgame.h"
#include "scenario/readrecord.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static fuzzing::FuzzGame game;
  game.Reset();
  const std::string path = game.Write("read.dat", fuzzing::Bytes(data, size));
  CReadRecord record;
  record.Open(path);
  if (!record.Save()) __builtin_trap();
  CReadRecord again;
  again.Open(path);
  if (again.size() != record.size() || again.changed()) __builtin_trap();
  for (std::uint64_t k = 0; k < 4; ++k) {
    if (record.Contains(k) != again.Contains(k)) __builtin_trap();
  }
  return 0;
}
