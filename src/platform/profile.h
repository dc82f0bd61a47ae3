// Windows private-profile (INI) files: the reading and writing rules game folders were made for.
//
// Missing file, section or key gives the default; sections and keys match without regard to case;
// values are trimmed and lose one pair of surrounding quotes; the first of duplicate keys wins,
// and only the first of duplicate sections is read; lines starting with ';' are comments. A
// write changes or adds one key and keeps every other byte of the file. A file is parsed once
// and kept while its size and time stamp stay the same.
#pragma once

#include <string>
#include <string_view>

namespace platform {

// The value, cut to bufferSize - 1 bytes as a fixed buffer of that size would hold it.
std::string ReadProfileString(std::string_view file, std::string_view section, std::string_view key,
                              std::string_view defaultValue, std::size_t bufferSize = 1024);
// The value's integer as Windows reads it: an optional sign, a 0x, 0o or 0b prefix, the digits
// up to the first other character, wrapped to 32 bits (4294967295 reads -1); no digits read as
// 0, an empty or missing value gives the default.
int ReadProfileInt(std::string_view file, std::string_view section, std::string_view key, int defaultValue);
// Sets section/key to value, adding the key (and the section) when missing. False when the file
// cannot be written.
bool WriteProfileString(std::string_view file, std::string_view section, std::string_view key,
                        std::string_view value);

// The same rules on text already in memory, for callers that hold the file's bytes.
std::string ProfileLookup(std::string_view text, std::string_view section, std::string_view key,
                          std::string_view defaultValue, std::size_t bufferSize = 1024);
std::string ProfileUpdate(std::string_view text, std::string_view section, std::string_view key,
                          std::string_view value);

}  // namespace platform
