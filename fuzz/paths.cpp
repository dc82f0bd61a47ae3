// Fuzzes the path and text conversions: code page 932 to UTF-8 and back, upper-casing and
// resolving any engine path case-blind. Valid Shift-JIS round-trips; nothing crashes.
#include <cstdint>
#include <string>

#include "fuzzgame.h"
#include "platform/cp932.h"
#include "platform/filesystem.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static fuzzing::FuzzGame game;
  const std::string_view bytes = fuzzing::Bytes(data, size);

  const std::string utf8 = platform::cp932::ToUtf8(bytes);
  const auto back = platform::cp932::FromUtf8(utf8);
  if (back && platform::cp932::ToUtf8(*back) != utf8) __builtin_trap();
  if (platform::cp932::FromUtf8(bytes) && platform::cp932::ToUtf8(*platform::cp932::FromUtf8(bytes)) != bytes) __builtin_trap();
  const std::string upper = platform::cp932::Upper(bytes);
  if (upper.size() != bytes.size() || platform::cp932::Upper(upper) != upper) __builtin_trap();

  // Inside the game folder, so the case-blind walk reads real folders (scn, tmp, Orvex.cfg).
  platform::NativePath(game.engine() + std::string(bytes));
  platform::NativePath(bytes);
  platform::EnginePath(bytes);
  return 0;
}
