// Shift-JIS conversion through iconv, and the code page's upper-casing.
#include "platform/cp932.h"

#include <iconv.h>

#include <algorithm>
#include <cerrno>

namespace platform::cp932 {

namespace {

// One converter per thread and direction: iconv descriptors carry state and are not shareable.
class Converter {
 public:
  Converter(const char* to, const char* from) : cd_(iconv_open(to, from)) {}
  ~Converter() {
    if (cd_ != reinterpret_cast<iconv_t>(-1)) iconv_close(cd_);
  }
  Converter(const Converter&) = delete;
  Converter& operator=(const Converter&) = delete;

  // Converts as much as possible; `onBad` handles an input byte that starts no valid character
  // and returns false to give up.
  template <typename OnBad>
  bool Run(std::string_view in, std::string& out, OnBad onBad) {
    out.clear();
    if (cd_ == reinterpret_cast<iconv_t>(-1)) return false;
    iconv(cd_, nullptr, nullptr, nullptr, nullptr);
    char* src = const_cast<char*>(in.data());
    std::size_t srcLeft = in.size();
    char buffer[1024];
    while (srcLeft > 0) {
      char* dst = buffer;
      std::size_t dstLeft = sizeof buffer;
      const std::size_t r = iconv(cd_, &src, &srcLeft, &dst, &dstLeft);
      out.append(buffer, static_cast<std::size_t>(dst - buffer));
      if (r != static_cast<std::size_t>(-1)) continue;
      if (errno == E2BIG) continue;
      // EILSEQ or EINVAL (a lead byte at the end): skip one byte.
      if (!onBad(out)) return false;
      ++src;
      --srcLeft;
      iconv(cd_, nullptr, nullptr, nullptr, nullptr);
    }
    return true;
  }

 private:
  iconv_t cd_;
};

}  // namespace

std::string ToUtf8(std::string_view sjis) {
  thread_local Converter converter("UTF-8", "CP932");
  std::string out;
  converter.Run(sjis, out, [](std::string& o) {
    o += "\xEF\xBF\xBD";
    return true;
  });
  return out;
}

std::optional<std::string> FromUtf8(std::string_view utf8) {
  thread_local Converter converter("CP932", "UTF-8");
  std::string out;
  if (!converter.Run(utf8, out, [](std::string&) { return false; })) return std::nullopt;
  return out;
}

bool IsValid(std::string_view sjis) {
  thread_local Converter converter("UTF-8", "CP932");
  std::string out;
  return converter.Run(sjis, out, [](std::string&) { return false; });
}

bool IsValidUtf8(std::string_view utf8) {
  thread_local Converter converter("UTF-32LE", "UTF-8");
  std::string out;
  return converter.Run(utf8, out, [](std::string&) { return false; });
}

void ToUpper(std::string& s) {
  for (std::size_t i = 0; i < s.size(); ++i) {
    const auto c = static_cast<unsigned char>(s[i]);
    if (IsLeadByte(c)) {
      if (i + 1 >= s.size()) break;
      const auto t = static_cast<unsigned char>(s[i + 1]);
      // Full-width a..z are 0x8281..0x829A; their capitals are 0x8260..0x8279.
      if (c == 0x82 && t >= 0x81 && t <= 0x9A) s[i + 1] = static_cast<char>(t - 0x21);
      ++i;
    } else if (c >= 'a' && c <= 'z') {
      s[i] = static_cast<char>(c - 0x20);
    }
  }
}

std::string Upper(std::string_view s) {
  std::string r(s);
  ToUpper(r);
  return r;
}

std::vector<std::string> WrapRows(std::string_view line, std::size_t columns) {
  columns = std::max<std::size_t>(columns, 2);
  const auto inWord = [](char c) { return c > ' ' && c < 0x7F; };
  std::vector<std::string> rows;
  std::string row;
  for (std::size_t i = 0; i < line.size();) {
    const std::size_t length = CharacterLength(line, i);
    if (row.size() + length > columns) {
      const std::size_t blank = row.rfind(' ');
      if (inWord(line[i]) && !row.empty() && inWord(row.back()) && blank != std::string::npos && blank > 0) {
        rows.push_back(row.substr(0, blank));
        row.erase(0, blank + 1);
      } else {
        rows.push_back(std::move(row));
        row.clear();
        if (line[i] == ' ') {
          ++i;
          continue;
        }
      }
    }
    row.append(line.substr(i, length));
    i += length;
  }
  rows.push_back(std::move(row));
  return rows;
}

}  // namespace platform::cp932
