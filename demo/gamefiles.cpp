// Files of a generated game folder.
#include "gamefiles.h"

#include <cstdio>
#include <fstream>
#include <iterator>

#include "platform/cp932.h"

bool WriteBytes(const std::filesystem::path& path, const std::string& bytes) {
  std::filesystem::create_directories(path.parent_path());
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  return static_cast<bool>(out.flush());
}

std::optional<std::string> ReadAsShiftJis(const std::filesystem::path& from, const char* program) {
  std::ifstream in(from, std::ios::binary);
  const std::string utf8((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (!in.good() && !in.eof()) {
    std::fprintf(stderr, "%s: cannot read %s\n", program, from.c_str());
    return std::nullopt;
  }
  std::optional<std::string> sjis = platform::cp932::FromUtf8(utf8);
  if (!sjis) std::fprintf(stderr, "%s: %s holds characters Shift-JIS lacks\n", program, from.c_str());
  return sjis;
}
