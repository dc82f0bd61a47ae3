// Shift-JIS text for the engine's own Japanese literals, which the sources hold as UTF-8.
#pragma once

#include <string>
#include <string_view>

// The Shift-JIS bytes of a UTF-8 literal (characters code page 932 lacks become '?').
std::string SjisFromUtf8(std::string_view utf8);

// SJIS("セーブデータ異常"): converted once per call site, then a stable C string.
#define SJIS(literal)                                              \
  ([]() -> const char* {                                           \
    static const std::string converted = SjisFromUtf8(literal);    \
    return converted.c_str();                                      \
  }())
