// Private-profile reading and in-place writing on the raw bytes of an INI file.
#include "platform/profile.h"

#include <sys/stat.h>

#include <cstdint>
#include <ctime>
#include <memory>
#include <mutex>
#include <optional>
#include <unordered_map>
#include <vector>

#include "platform/cp932.h"
#include "platform/filesystem.h"

namespace platform {

namespace {

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f'; }

std::string_view Trim(std::string_view s) {
  while (!s.empty() && IsBlank(s.front())) s.remove_prefix(1);
  while (!s.empty() && IsBlank(s.back())) s.remove_suffix(1);
  return s;
}

bool SameName(std::string_view a, std::string_view b) {
  return a.size() == b.size() && cp932::Upper(a) == cp932::Upper(b);
}

// One line of the file: where it is, and what the parser saw in it.
struct Line {
  std::size_t begin = 0;   // first byte of the line
  std::size_t end = 0;     // one past the last byte before the line end
  std::size_t next = 0;    // first byte of the following line
  enum Kind { kOther, kSection, kKey } kind = kOther;
  std::string_view name;   // section or key name, trimmed
  std::size_t valueBegin = 0;  // kKey: first byte after '='
};

std::vector<Line> Parse(std::string_view text) {
  std::vector<Line> lines;
  std::size_t pos = 0;
  while (pos < text.size()) {
    Line line;
    line.begin = pos;
    const std::size_t nl = text.find('\n', pos);
    line.next = nl == std::string_view::npos ? text.size() : nl + 1;
    line.end = nl == std::string_view::npos ? text.size() : nl;
    if (line.end > line.begin && text[line.end - 1] == '\r') --line.end;
    const std::string_view content = Trim(text.substr(line.begin, line.end - line.begin));
    if (!content.empty() && content.front() == '[') {
      const std::size_t close = content.find(']');
      line.kind = Line::kSection;
      line.name = Trim(content.substr(1, close == std::string_view::npos ? std::string_view::npos : close - 1));
    } else if (!content.empty() && content.front() != ';') {
      const std::size_t eq = text.substr(line.begin, line.end - line.begin).find('=');
      if (eq != std::string_view::npos) {
        line.kind = Line::kKey;
        line.name = Trim(text.substr(line.begin, eq));
        line.valueBegin = line.begin + eq + 1;
      }
    }
    lines.push_back(line);
    pos = line.next;
  }
  return lines;
}

std::string Cut(std::string_view s, std::size_t bufferSize) {
  if (bufferSize == 0) return {};
  return std::string(s.substr(0, bufferSize - 1));
}

// The value of section/key in parsed text; nothing when there is none. Only the first section of
// a name is read, as Windows does: a key that only a later one of the same name holds is missing.
std::optional<std::string_view> Find(std::string_view text, const std::vector<Line>& lines, std::string_view section,
                                     std::string_view key) {
  bool inSection = false;
  for (const Line& line : lines) {
    if (line.kind == Line::kSection) {
      if (inSection) return std::nullopt;
      inSection = SameName(line.name, section);
    } else if (inSection && line.kind == Line::kKey && SameName(line.name, key)) {
      std::string_view value = Trim(text.substr(line.valueBegin, line.end - line.valueBegin));
      if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') && value.back() == value.front()) {
        value = value.substr(1, value.size() - 2);
      }
      return value;
    }
  }
  return std::nullopt;
}

// A file's text with its lines, kept while the file's size and time stamp stay the same, so a
// run that reads many keys parses the file once and a key read at every call sees changes.
// Time stamps are coarse: a file parsed within a second of its change may change again under
// the same stamp, so such a parse is not kept (as git treats a racily clean file).
struct ParsedFile {
  std::string text;
  std::vector<Line> lines;  // views into text
  off_t size = 0;
  struct timespec mtime {};
};
constexpr std::int64_t kSettledNanos = 1000000000;

std::int64_t Nanos(const struct timespec& t) { return std::int64_t{t.tv_sec} * 1000000000 + t.tv_nsec; }

std::mutex parsedMutex;
std::unordered_map<std::string, std::shared_ptr<const ParsedFile>> parsedFiles;

// The parsed file, or null when it cannot be read.
std::shared_ptr<const ParsedFile> ParsedProfile(std::string_view file) {
  const std::string native = NativePath(file);
  struct stat st {};
  if (stat(native.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return nullptr;
  {
    std::lock_guard lock(parsedMutex);
    const auto it = parsedFiles.find(native);
    if (it != parsedFiles.end() && it->second->size == st.st_size && it->second->mtime.tv_sec == st.st_mtim.tv_sec &&
        it->second->mtime.tv_nsec == st.st_mtim.tv_nsec) {
      return it->second;
    }
  }
  auto parsed = std::make_shared<ParsedFile>();
  if (!ReadWholeFile(file, parsed->text)) return nullptr;
  parsed->lines = Parse(parsed->text);
  parsed->size = st.st_size;
  parsed->mtime = st.st_mtim;
  struct timespec now {};
  clock_gettime(CLOCK_REALTIME, &now);
  std::lock_guard lock(parsedMutex);
  if (Nanos(now) - Nanos(st.st_mtim) > kSettledNanos) {
    parsedFiles[native] = parsed;
  } else {
    parsedFiles.erase(native);
  }
  return parsed;
}

void ForgetParsed(std::string_view file) {
  const std::string native = NativePath(file);
  std::lock_guard lock(parsedMutex);
  parsedFiles.erase(native);
}

// The integer of a profile value as Windows converts it: leading blanks, a sign, a 0x (hex),
// 0o (octal) or 0b (binary) prefix, digits up to the first other character, and the sum kept in
// 32 bits, so that 4294967295 reads -1.
int ProfileIntegerValue(std::string_view value) {
  std::size_t i = 0;
  while (i < value.size() && IsBlank(value[i])) ++i;
  bool negative = false;
  if (i < value.size() && (value[i] == '+' || value[i] == '-')) negative = value[i++] == '-';
  unsigned base = 10;
  if (i + 1 < value.size() && value[i] == '0') {
    const char p = value[i + 1];
    base = p == 'x' || p == 'X' ? 16 : p == 'o' || p == 'O' ? 8 : p == 'b' || p == 'B' ? 2 : 10;
    if (base != 10) i += 2;
  }
  std::uint32_t n = 0;
  for (; i < value.size(); ++i) {
    const char c = value[i];
    const unsigned digit = c >= '0' && c <= '9'   ? static_cast<unsigned>(c - '0')
                           : c >= 'a' && c <= 'f' ? static_cast<unsigned>(c - 'a' + 10)
                           : c >= 'A' && c <= 'F' ? static_cast<unsigned>(c - 'A' + 10)
                                                  : 99u;
    if (digit >= base) break;
    n = n * base + digit;
  }
  if (negative) n = 0u - n;
  return static_cast<int>(n);
}

}  // namespace

std::string ProfileLookup(std::string_view text, std::string_view section, std::string_view key,
                          std::string_view defaultValue, std::size_t bufferSize) {
  const std::optional<std::string_view> value = Find(text, Parse(text), section, key);
  return Cut(value ? *value : defaultValue, bufferSize);
}

std::string ProfileUpdate(std::string_view text, std::string_view section, std::string_view key,
                          std::string_view value) {
  const std::vector<Line> lines = Parse(text);
  const std::string eol = text.find("\r\n") != std::string_view::npos || text.find('\n') == std::string_view::npos ? "\r\n" : "\n";
  const std::string entry = std::string(key) + "=" + std::string(value);
  std::string out(text);

  const Line* sectionLine = nullptr;
  const Line* lastContent = nullptr;  // last non-blank line of the section
  for (const Line& line : lines) {
    if (line.kind == Line::kSection) {
      if (sectionLine) break;  // the section ended
      if (SameName(line.name, section)) lastContent = sectionLine = &line;
      continue;
    }
    if (!sectionLine) continue;
    if (line.kind == Line::kKey && SameName(line.name, key)) {
      // Keep the key as written and everything around the line; only the value changes.
      return out.replace(line.valueBegin, line.end - line.valueBegin, value);
    }
    if (!Trim(text.substr(line.begin, line.end - line.begin)).empty()) lastContent = &line;
  }
  if (sectionLine) {
    const std::size_t at = lastContent->next;
    // The last line of the file may lack its line end.
    const bool needBreak = at == text.size() && (text.empty() || text.back() != '\n');
    return out.insert(at, (needBreak ? eol : "") + entry + eol);
  }
  if (!out.empty() && out.back() != '\n') out += eol;
  out += "[" + std::string(section) + "]" + eol + entry + eol;
  return out;
}

std::string ReadProfileString(std::string_view file, std::string_view section, std::string_view key,
                              std::string_view defaultValue, std::size_t bufferSize) {
  const std::shared_ptr<const ParsedFile> parsed = ParsedProfile(file);
  if (!parsed) return Cut(defaultValue, bufferSize);
  const std::optional<std::string_view> value = Find(parsed->text, parsed->lines, section, key);
  return Cut(value ? *value : defaultValue, bufferSize);
}

int ReadProfileInt(std::string_view file, std::string_view section, std::string_view key, int defaultValue) {
  const std::string value = ReadProfileString(file, section, key, "");
  if (value.empty()) return defaultValue;
  return ProfileIntegerValue(value);
}

bool WriteProfileString(std::string_view file, std::string_view section, std::string_view key,
                        std::string_view value) {
  const std::shared_ptr<const ParsedFile> parsed = ParsedProfile(file);
  const std::string text = parsed ? parsed->text : std::string();  // a missing file starts empty
  const std::string updated = ProfileUpdate(text, section, key, value);
  // Write beside the file and rename over it, so a failed write never leaves half a file.
  const std::string temp = std::string(file) + ".new";
  {
    FilePtr f = OpenFile(temp, "wb");
    if (!f) return false;
    if (std::fwrite(updated.data(), 1, updated.size(), f.get()) != updated.size() || std::fflush(f.get()) != 0) {
      f.reset();
      DeleteFile(temp);
      return false;
    }
  }
  ForgetParsed(file);
  if (!RenameFile(temp, file)) {
    DeleteFile(temp);
    return false;
  }
  return true;
}

}  // namespace platform
