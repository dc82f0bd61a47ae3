// CLabelIndex: scanning a scenario copy for labels and moving the script file to one.
#include "scenario/labelindex.h"

#include <cstring>
#include <limits>

#include "common/log.h"
#include "common/sjis.h"
#include "platform/cp932.h"
#include "platform/filesystem.h"
#include "scenario/scenariofiles.h"

namespace {

bool IsLabelByte(unsigned char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_' || c == '-';
}

// Where the label of a line that holds a ":" starts and where its ":" stands, or nothing when the
// line has none.
// Scanning forwards keeps trail bytes apart from letters: the byte after a lead byte belongs to
// its character, as the script reader reads it.
std::optional<std::pair<std::size_t, std::size_t>> FindLabel(std::string_view line) {
  auto holds = [line](char c) { return std::memchr(line.data(), c, line.size()) != nullptr; };
  if (holds('&') || holds('$')) return std::nullopt;
  std::size_t runStart = 0;
  std::size_t i = 0;
  while (i < line.size()) {
    unsigned char c = static_cast<unsigned char>(line[i]);
    if (c == ':') return std::make_pair(runStart, i);
    if (platform::cp932::IsLeadByte(c)) {
      i += 2;
      runStart = i;
    } else if (IsLabelByte(c)) {
      ++i;
    } else {
      runStart = ++i;
    }
  }
  return std::nullopt;
}

}  // namespace

int CLabelIndex::BuildLabelIndex(std::FILE* file, std::string_view path) {
  entries_.clear();
  long base = std::ftell(file);
  if (base < 0) base = 0;
  std::string text;
  const bool read = platform::ReadRest(file, text);
  AddText(text, base);
  LogIndex(path);
  if (!read) LogReadWriteFailure(path);
  return 0;
}

void CLabelIndex::AddText(std::string_view text, std::int64_t base) {
  // Only lines with a ":" can hold a label, and most lines have none: the search goes from one
  // ":" to the next, each time over the whole line around it.
  std::size_t pos = 0;  // the start of a line
  for (std::size_t colon; (colon = text.find(':', pos)) != std::string_view::npos;) {
    const std::size_t before = text.rfind('\n', colon);
    const std::size_t start = before == std::string_view::npos || before < pos ? pos : before + 1;
    const std::size_t lf = text.find('\n', colon);
    std::string_view line = text.substr(start, (lf == std::string_view::npos ? text.size() : lf) - start);
    // As a line reader reads it back: one CR before the line end goes.
    if (lf != std::string_view::npos && !line.empty() && line.back() == '\r') line.remove_suffix(1);
    AddLine(line, base + static_cast<std::int64_t>(start));
    if (lf == std::string_view::npos) break;
    pos = lf + 1;
  }
}

void CLabelIndex::AddLine(std::string_view line, std::int64_t lineStart) {
  auto label = FindLabel(line);
  if (!label) return;
  auto [nameStart, colon] = *label;
  std::int64_t position = lineStart + static_cast<std::int64_t>(nameStart);
  // Lines come in file order, so once one is past the limit every later one is too.
  if (position > std::numeric_limits<std::int32_t>::max()) return;
  entries_.push_back(LabelEntry{static_cast<std::int32_t>(position),
                                platform::cp932::Upper(line.substr(nameStart, colon - nameStart))});
}

void CLabelIndex::LogIndex(std::string_view path) const {
  std::string p(path);
  Log(SJIS("\nラベルリストの作成 File='%s'...\n"), p.c_str());
  for (const LabelEntry& entry : entries_) {
    Log(SJIS("ラベル add LabelList (Index:%d)=%s\n"), entry.position, entry.name.c_str());
  }
}

std::optional<std::int32_t> CLabelIndex::Find(std::string_view label) const {
  for (const LabelEntry& entry : entries_) {
    if (entry.name == label) return entry.position;
  }
  return std::nullopt;
}

int CLabelIndex::JumpToLabel(std::FILE* scriptFile, std::string_view label) const {
  if (label.empty()) return -1;
  std::string name(label);
  std::optional<std::int32_t> position = Find(label);
  if (!position) {
    Log(SJIS("指定されたラベル '%s' は存在しません。\n"), name.c_str());
    return -1;
  }
  Log("LabelJump(short)  Label='%s'  Pos=%d\n", name.c_str(), *position);
  if (!scriptFile || std::fseek(scriptFile, *position, SEEK_SET) != 0) return -1;
  Log("LabelJump Fixed\n");
  return 0;
}
