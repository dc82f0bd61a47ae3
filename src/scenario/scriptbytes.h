// The script reader's byte classes: which bytes end a command, a name line or an unexpanded
// macro. Shared with the tools that check scripts, so they sort a script as the reader does.
#pragma once

#include "platform/cp932.h"

namespace scriptbytes {

using platform::cp932::IsLeadByte;

constexpr bool IsPrintable(int c) { return c >= 0x20 && c <= 0x7E; }

// A command outside parentheses ends at this byte; "&" only ends one that has begun (the "&" that
// starts a command is its own first byte).
constexpr bool EndsCommand(int c, bool commandEmpty) {
  return !IsPrintable(c) || IsLeadByte(static_cast<unsigned char>(c)) || c == '$' || c == '#' || c == ';' ||
         (c == '&' && !commandEmpty);
}
// After a command this ending byte is read again: it starts text or a comment.
constexpr bool RereadAfterCommand(int c) { return IsLeadByte(static_cast<unsigned char>(c)) || c == ';'; }

// A name line ends at this byte, which is used up.
constexpr bool EndsNameLine(int c) { return c == '\n' || c == '&' || c == '$' || c == ' '; }

// An unexpanded macro ends at this byte, which is read again.
constexpr bool EndsMacro(int c, bool macroEmpty) {
  return IsLeadByte(static_cast<unsigned char>(c)) || c == '\n' || c == '&' || c == '#' || c == ';' || c == ':' ||
         c == ' ' || (c == '$' && !macroEmpty);
}

}  // namespace scriptbytes
