// Files of a generated game folder: bytes written whole, our UTF-8 sources as Shift-JIS.
#pragma once

#include <filesystem>
#include <optional>
#include <string>

// Writes `bytes` to `path`, making its folders; whether all of it was written.
bool WriteBytes(const std::filesystem::path& path, const std::string& bytes);
// A UTF-8 source file of ours as the Shift-JIS bytes the engine reads; none (said on stderr by
// `program`) when it cannot be read or holds characters Shift-JIS lacks.
std::optional<std::string> ReadAsShiftJis(const std::filesystem::path& from, const char* program);
