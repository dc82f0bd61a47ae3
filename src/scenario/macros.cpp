// CMacroDefinitions: loading the macro file, expanding references, resolving aliases.
#include "scenario/macros.h"

#include <cstdarg>
#include <cstdint>
#include <cstring>

#include "common/log.h"
#include "common/sjis.h"
#include "common/textlinereader.h"
#include "common/utilities.h"
#include "platform/cp932.h"
#include "platform/filesystem.h"
#include "scenario/scenariofiles.h"

namespace {

// Reads macro and alias definitions into ordered lists with hash indexes, then uses them to expand
// "$name" references while a script is copied. LoadMacroFile feeds each line to ParseLine, which
// stores a definition through Add or records an error. ExpandMacros later runs each line through
// ExpandLine, gathers the results in a block and reports the finished lines to an optional
// observer. Macros must therefore be loaded before a script is expanded.
constexpr std::string_view kBlanks = " \t";
void LogOpenFailed(const std::string& path) { Log(SJIS("マクロファイル'%s'のオープンに失敗しました\n"), path.c_str()); }

const char* RightMissing() { return SJIS("'=' の右側に文字列が定義されていません。"); }

// The copy goes out in blocks of about this size: one write for many lines.
constexpr std::size_t kWriteBlock = 1 << 20;

// Lines that need no expansion, as the copy holds them: a CR before an LF goes, and a last line
// without a line end gets one.
void AppendLines(std::string_view lines, std::string& copy) {
  std::size_t from = 0;
  for (std::size_t cr; (cr = lines.find("\r\n", from)) != std::string_view::npos; from = cr + 1) {
    copy.append(lines.substr(from, cr - from));
  }
  copy.append(lines.substr(from));
  if (!lines.empty() && lines.back() != '\n') copy.push_back('\n');
}

// Line numbers of a text, counted only when a log line asks for one, each count going on from
// where the last stopped (lines are asked for in order).
class LineNumbers {
 public:
  explicit LineNumbers(std::string_view text) : text_(text) {}
  // The number, from 1, of the line that starts at `lineStart`.
  int At(std::size_t lineStart) {
    for (const char* p = text_.data() + counted_;
         (p = static_cast<const char*>(std::memchr(p, '\n', lineStart - static_cast<std::size_t>(p - text_.data())))) != nullptr;
         ++p) {
      ++lines_;
    }
    counted_ = lineStart;
    return lines_ + 1;
  }

 private:
  std::string_view text_;
  std::size_t counted_ = 0;
  int lines_ = 0;  // line ends before counted_
};

bool IsNameByte(unsigned char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_';
}

}  // namespace

const std::string* CMacroDefinitions::Find(const std::vector<Pair>& list, const NameIndex& index, std::string_view name) {
  auto it = index.find(name);
  return it == index.end() ? nullptr : &list[it->second].second;
}

void CMacroDefinitions::Add(std::vector<Pair>& list, NameIndex& index, std::vector<int>& lines, std::string name,
                            std::string value, int line) {
  index.emplace(name, list.size());
  list.emplace_back(std::move(name), std::move(value));
  lines.push_back(line);
}

void CMacroDefinitions::Clear() {
  macros_.clear();
  aliases_.clear();
  macroIndex_.clear();
  aliasIndex_.clear();
  macroLines_.clear();
  aliasLines_.clear();
  errors_.clear();
}

void CMacroDefinitions::RecordMacroError(std::string_view file, int line, const char* format, ...) {
  std::va_list args;
  va_start(args, format);
  std::string message = FormatBounded(1024, format, args);
  va_end(args);
  errors_.push_back(MacroError{std::string(file), line, std::move(message)});
}

int CMacroDefinitions::LoadMacroFile(std::string_view requested, CTempFileList& tempFiles) {
  if (requested.empty()) return 0;
  std::string path(requested);
  Log(SJIS("\nマクロファイルのロード File='%s'...\n"), path.c_str());
  if (!FileExists(path)) {
    std::string container = StripExtension(path) + ".OLS";
    if (!FileExists(container)) {
      Log(SJIS("指定のマクロファイル'%s'は存在しません\n"), path.c_str());
      return -1;
    }
    path = container;
  }
  if (HasContainerExtension(path)) {
    int expanded = ExpandMacroContainer(path, tempFiles);
    // Only 1 lets the load go on. Other results return before the tables are emptied, so the
    // previous definitions remain.
    if (expanded != 1) return expanded;
  }

  // Lists, indexes and line numbers are emptied together since they refer to each other by
  // position. The error records are kept, so the count returned below includes those of earlier
  // loads.
  macros_.clear();
  aliases_.clear();
  macroIndex_.clear();
  aliasIndex_.clear();
  macroLines_.clear();
  aliasLines_.clear();

  platform::FilePtr file = platform::OpenFile(path, "rb");
  if (!file) {
    LogOpenFailed(path);
    return -1;
  }
  CTextLineReader reader(file.get());
  std::string line;
  while (reader.ReadLine(line)) ParseLine(line, path, reader.lineNumber());
  // ReadLine also ends the loop on a read error, so this check tells that from the end of the
  // file. Definitions from the lines already read stay in the tables.
  if (reader.failed()) {
    LogOpenFailed(path);
    return -1;
  }
  Log("%s", SJIS("マクロロード終了\n"));
  return static_cast<int>(errors_.size());
}

void CMacroDefinitions::ParseLine(std::string& line, std::string_view path, int lineNumber) {
  TrimUpper(line);
  if (line.empty() || line[0] == ';') return;

  std::string keyword = TrimBothCopy(GetToken(line, kBlanks, 0));
  if (keyword.empty()) {
    RecordMacroError(path, lineNumber, "%s", SJIS("無効な文字列が存在します。"));
    return;
  }
  // Splitting at the first "=" leaves later ones in the text: "macro name = a = b" defines NAME as
  // "A = B".
  std::size_t equals = line.find('=');
  if (equals == std::string::npos) {
    RecordMacroError(path, lineNumber, "%s", SJIS("マクロ／エイリアスの書式が違います。"));
    return;
  }
  std::string right = TrimBothCopy(std::string_view(line).substr(equals + 1));
  if (right.empty()) {
    RecordMacroError(path, lineNumber, "%s", RightMissing());
    return;
  }
  std::string name = GetToken(std::string_view(line).substr(0, equals), kBlanks, 1);
  if (name.empty()) {
    RecordMacroError(path, lineNumber, "%s", SJIS("'=' の左側に文字列が定義されていません。"));
    return;
  }

  // A keyword other than these two is passed over without an error, though only after the checks
  // above. An alias keeps just the first word on the right, while a macro keeps the whole text
  // with its inner blanks. The two tables are separate, so an alias and a macro may share a name.
  if (keyword == "ALIAS") {
    if (Find(aliases_, aliasIndex_, name)) {
      RecordMacroError(path, lineNumber, SJIS("エイリアス '%s' が２回以上設定されています。"), name.c_str());
      return;
    }
    std::string value = GetToken(right, kBlanks, 0);
    if (value.empty()) {
      RecordMacroError(path, lineNumber, "%s", RightMissing());
      return;
    }
    Log("Alias:'%s' -> '%s'\n", name.c_str(), value.c_str());
    Add(aliases_, aliasIndex_, aliasLines_, std::move(name), std::move(value), lineNumber);
  } else if (keyword == "MACRO") {
    if (Find(macros_, macroIndex_, name)) {
      RecordMacroError(path, lineNumber, SJIS("マクロ '%s' が２回以上設定されています。"), name.c_str());
      return;
    }
    Log("Macro:'%s' -> '%s'\n", name.c_str(), right.c_str());
    Add(macros_, macroIndex_, macroLines_, std::move(name), std::move(right), lineNumber);
  }
}

bool CMacroDefinitions::ExpandLine(std::string& line, std::string_view sourcePath,
                                   const std::function<int()>& lineNumber) const {
  const std::size_t limit = line.size() + kMaxLineGrowthBytes;
  int replacements = 0;
  std::size_t from = 0;
  std::size_t dollar;
  while ((dollar = line.find('$', from)) != std::string::npos) {
    std::size_t end = dollar + 1;
    while (end < line.size() && IsNameByte(static_cast<unsigned char>(line[end]))) ++end;
    if (end == dollar + 1) {
      from = end;  // a "$" with no name stays for the reader to report
      continue;
    }
    std::string name = platform::cp932::Upper(std::string_view(line).substr(dollar + 1, end - dollar - 1));
    const std::string* replacement;
    if (name.size() == 1 && name[0] >= '0' && name[0] <= '9') {
      replacement = &(*names_)[static_cast<std::size_t>(name[0] - '0')];
    } else if (!(replacement = FindMacro(name))) {
      std::string source(sourcePath);
      Log(SJIS("%s(%d) : 未定義のマクロ '%s' が使用されています。\n"), source.c_str(), lineNumber(), name.c_str());
      return replacements > 0;
    }
    if (replacements == kMaxReplacementsPerLine || line.size() - (end - dollar) + replacement->size() > limit) {
      std::string source(sourcePath);
      Log(SJIS("%s(%d) : マクロの展開が多すぎるため、この行の展開を打ち切りました。\n"), source.c_str(), lineNumber());
      return replacements > 0;
    }
    line.replace(dollar, end - dollar, *replacement);
    ++replacements;
    // A replacement may hold references of its own: search the changed line from its start.
    from = 0;
  }
  return replacements > 0;
}

int CMacroDefinitions::ExpandMacros(std::string_view source, std::string_view sourcePath, std::FILE* destination,
                                    std::string_view destinationPath, std::string& copy) {
  std::string src(sourcePath), dst(destinationPath);
  Log("MacroReplace : Src(%s) -> Dist(%s)\n", src.c_str(), dst.c_str());
  copy.clear();
  // References mostly make lines longer; room that stays unused is never touched.
  copy.reserve(source.size() + source.size() / 8 + 1);
  std::size_t written = 0;  // how much of the copy the destination has
  auto writeBlock = [&](bool last) {
    if (!destination || (!last && copy.size() - written < kWriteBlock)) return true;
    const std::size_t n = copy.size() - written;
    written = copy.size();
    if (std::fwrite(copy.data() + written - n, 1, n, destination) == n) return true;
    LogReadWriteFailure(dst);
    return false;
  };
  LineNumbers numbers(source);
  std::int64_t growth = 0;  // bytes the expansions added to the copy so far (less what they removed)
  bool expanding = true;
  std::string line;
  std::size_t pos = 0;  // the start of the next line
  while (pos < source.size()) {
    // The lines before the next one with a "$" go to the copy as they stand.
    const std::size_t dollar = expanding ? source.find('$', pos) : std::string_view::npos;
    std::size_t lineStart = source.size();
    if (dollar != std::string_view::npos) {
      const std::size_t lf = source.rfind('\n', dollar);
      lineStart = lf == std::string_view::npos || lf < pos ? pos : lf + 1;
    }
    AppendLines(source.substr(pos, lineStart - pos), copy);
    pos = lineStart;
    if (dollar == std::string_view::npos) break;
    if (!writeBlock(false)) return -1;

    const std::size_t lf = source.find('\n', dollar);
    line.assign(source.substr(pos, (lf == std::string_view::npos ? source.size() : lf) - pos));
    if (lf != std::string_view::npos && !line.empty() && line.back() == '\r') line.pop_back();
    const std::size_t thisLine = pos;
    pos = lf == std::string_view::npos ? source.size() : lf + 1;
    const std::size_t before = line.size();
    ExpandLine(line, sourcePath, [&] { return numbers.At(thisLine); });
    growth += static_cast<std::int64_t>(line.size()) - static_cast<std::int64_t>(before);
    copy.append(line);
    copy.push_back('\n');
    // Past the bound, the lines after this one are copied as they stand.
    if (growth > static_cast<std::int64_t>(kMaxCopyGrowthBytes) && pos < source.size()) {
      Log(SJIS("%s(%d) : マクロの展開が多すぎるため、これ以降の展開を打ち切りました。\n"), src.c_str(), numbers.At(pos));
      expanding = false;
    }
    if (!writeBlock(false)) return -1;
  }
  return writeBlock(true) ? 0 : -1;
}

std::string CMacroDefinitions::ResolveAlias(std::string_view name) const {
  const std::string* value = Find(aliases_, aliasIndex_, name);
  return value ? *value : std::string(name);
}

// The match is exact and stored names are upper case, so callers convert the name first, as
// ExpandLine does.
const std::string* CMacroDefinitions::FindMacro(std::string_view name) const {
  return Find(macros_, macroIndex_, name);
}
