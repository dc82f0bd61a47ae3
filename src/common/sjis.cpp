// Conversion of the engine's UTF-8 literals to Shift-JIS.
#include "common/sjis.h"

#include "platform/cp932.h"

std::string SjisFromUtf8(std::string_view utf8) {
  if (auto sjis = platform::cp932::FromUtf8(utf8)) return *sjis;
  // Only a mistake in our own sources gets here; keep the text readable rather than fail.
  std::string out;
  for (unsigned char c : utf8) {
    if (c < 0x80) out += static_cast<char>(c);
    else if ((c & 0xC0) != 0x80) out += '?';
  }
  return out;
}
