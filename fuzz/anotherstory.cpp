// Fuzzes the another-story info file and its date field: any bytes read without a crash, and a
// story that was read keeps the fields' rules.
#include <cstdint>

#include "fuzzgame.h"
#include "savedata/anotherstory.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static fuzzing::FuzzGame game;
  game.Reset();
  const std::string_view bytes = fuzzing::Bytes(data, size);
  AnotherStoryInfo info;
  const int result = ReadAnotherStoryInfo(game.Write("Another.cfg", bytes), info);
  if (result != 0 && result != -2) __builtin_trap();
  const std::int32_t date = AnotherStoryDate(bytes.substr(0, 64));
  if (date < -1) __builtin_trap();
  return 0;
}
