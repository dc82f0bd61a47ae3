// Private-profile reading and in-place writing on the raw bytes of an INI file.
#include "platform/profile.h"

#include <algorithm>
#include <climits>
#include <cstdlib>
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

}  // namespace

std::string ProfileLookup(std::string_view text, std::string_view section, std::string_view key,
                          std::string_view defaultValue, std::size_t bufferSize) {
  bool inSection = false;
  for (const Line& line : Parse(text)) {
    if (line.kind == Line::kSection) {
      inSection = SameName(line.name, section);
    } else if (inSection && line.kind == Line::kKey && SameName(line.name, key)) {
      std::string_view value = Trim(text.substr(line.valueBegin, line.end - line.valueBegin));
      if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') && value.back() == value.front()) {
        value = value.substr(1, value.size() - 2);
      }
      return Cut(value, bufferSize);
    }
  }
  return Cut(defaultValue, bufferSize);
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
  std::string text;
  if (!ReadWholeFile(file, text)) return Cut(defaultValue, bufferSize);
  return ProfileLookup(text, section, key, defaultValue, bufferSize);
}

int ReadProfileInt(std::string_view file, std::string_view section, std::string_view key, int defaultValue) {
  const std::string value = ReadProfileString(file, section, key, "");
  if (value.empty()) return defaultValue;
  const long n = std::strtol(value.c_str(), nullptr, 10);
  return static_cast<int>(std::clamp<long>(n, INT_MIN, INT_MAX));
}

bool WriteProfileString(std::string_view file, std::string_view section, std::string_view key,
                        std::string_view value) {
  std::string text;
  ReadWholeFile(file, text);  // a missing file starts empty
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
  if (!RenameFile(temp, file)) {
    DeleteFile(temp);
    return false;
  }
  return true;
}

}  // namespace platform
