// Fuzzes the path and text conversions: code page 932 to UTF-8 and back, upper-casing and
// resolving any engine path case-blind. Valid Shift-JIS round-trips, Shift-JIS made from UTF-8
// survives the trip back; nothing crashes.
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
  // UTF-8 need not come back as it was: ¥, ¬, ¢ and £ have Shift-JIS forms that read back as
  // other characters. What holds is that the Shift-JIS made from it survives the trip.
  if (const auto sjis = platform::cp932::FromUtf8(bytes); sjis && platform::cp932::FromUtf8(platform::cp932::ToUtf8(*sjis)) != sjis) {
    __builtin_trap();
  }
  const std::string upper = platform::cp932::Upper(bytes);
  if (upper.size() != bytes.size() || platform::cp932::Upper(upper) != upper) __builtin_trap();

  // Inside the game folder, so the case-blind walk reads real folders (scn, tmp, Orvex.cfg).
  platform::NativePath(game.engine() + std::string(bytes));
  platform::NativePath(bytes);
  platform::EnginePath(bytes);
  return 0;
}
