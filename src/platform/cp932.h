// Code page 932 (Shift-JIS) text: lead bytes, conversion to and from UTF-8, upper-casing.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace platform::cp932 {

// 0x81..0x9F and 0xE0..0xFC start a double-byte character.
constexpr bool IsLeadByte(unsigned char c) { return (c >= 0x81 && c <= 0x9F) || (c >= 0xE0 && c <= 0xFC); }
// Bytes of the character at byte `i` of `s`: two for a lead byte with its trail byte, else one.
constexpr std::size_t CharacterLength(std::string_view s, std::size_t i = 0) {
  return i + 1 < s.size() && IsLeadByte(static_cast<unsigned char>(s[i])) ? 2 : 1;
}

// UTF-8 of Shift-JIS text; bytes that are no character become U+FFFD.
std::string ToUtf8(std::string_view sjis);
// Shift-JIS of UTF-8 text, or nothing when the text is not valid UTF-8 or holds a character
// code page 932 lacks.
std::optional<std::string> FromUtf8(std::string_view utf8);
// Whether every byte belongs to a Shift-JIS character that code page 932 assigns.
bool IsValid(std::string_view sjis);
// Whether the bytes are well-formed UTF-8 (any character, with or without a Shift-JIS form).
bool IsValidUtf8(std::string_view utf8);
// a..z and the full-width ａ..ｚ become capitals; every other byte, trail bytes included, stays.
void ToUpper(std::string& s);
std::string Upper(std::string_view s);
// One line of text (no line ends) in rows of at most `columns` bytes: never inside a character,
// and a word of half-width letters goes whole to the next row after a blank when it can (the
// blank at the break is dropped).
std::vector<std::string> WrapRows(std::string_view line, std::size_t columns);

}  // namespace platform::cp932
