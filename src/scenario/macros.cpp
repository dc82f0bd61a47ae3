// CMacroDefinitions: loading the macro file, expanding references, resolving aliases.
#include "scenario/macros.h"

#include <cstdarg>
#include <cstdint>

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

// `text` (ending with LF) as a line reader splits it: a replacement may hold line ends of its own.
void ReportLines(std::string_view text, std::int64_t offset, const CMacroDefinitions::LineObserver& written) {
  for (std::size_t start = 0; start < text.size();) {
    const std::size_t lf = text.find('\n', start);
    std::string_view piece = text.substr(start, lf - start);
    if (!piece.empty() && piece.back() == '\r') piece.remove_suffix(1);
    written(piece, offset + static_cast<std::int64_t>(start));
    start = lf + 1;
  }
}

bool IsNameByte(unsigned char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_';
}

}  // namespace

// The index holds positions rather than pointers, so it survives the list's growth. The returned
// pointer doesn't: adding to or clearing the list can invalidate it.
const std::string* CMacroDefinitions::Find(const std::vector<Pair>& list, const NameMap& index, std::string_view name) {
  auto it = index.find(name);
  return it == index.end() ? nullptr : &list[it->second].second;
}

void CMacroDefinitions::Add(std::vector<Pair>& list, NameMap& index, std::vector<int>& lines, std::string name,
                            std::string value, int line) {
  // The index entry comes first because list.size() is still the new pair's position, and because
  // the name is moved away on the next line. Callers rule out duplicates beforehand, as emplace
  // would keep the old position while the list still grew.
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

bool CMacroDefinitions::ExpandLine(std::string& line, std::string_view sourcePath, int lineNumber) const {
  // The limit is fixed from the length before expansion: a 100-byte line may reach 262,244 bytes.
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
    // Only a single digit selects a configured name; "$12" is looked up as a macro called "12".
    if (name.size() == 1 && name[0] >= '0' && name[0] <= '9') {
      replacement = &(*names_)[static_cast<std::size_t>(name[0] - '0')];
    } else if (!(replacement = FindMacro(name))) {
      std::string source(sourcePath);
      Log(SJIS("%s(%d) : 未定義のマクロ '%s' が使用されています。\n"), source.c_str(), lineNumber, name.c_str());
      // Replacements made before the undefined name stay in the line, and the result still reports
      // them.
      return replacements > 0;
    }
    // The new length is worked out before the line changes, so the limit is never exceeded. A
    // macro A defined as "$A" never grows the line and is ended by the count, after 256
    // replacements.
    if (replacements == kMaxReplacementsPerLine || line.size() - (end - dollar) + replacement->size() > limit) {
      std::string source(sourcePath);
      Log(SJIS("%s(%d) : マクロの展開が多すぎるため、この行の展開を打ち切りました。\n"), source.c_str(), lineNumber);
      return replacements > 0;
    }
    line.replace(dollar, end - dollar, *replacement);
    ++replacements;
    // A replacement may hold references of its own: search the changed line from its start.
    from = 0;
  }
  return replacements > 0;
}

int CMacroDefinitions::ExpandMacros(std::FILE* source, std::string_view sourcePath, std::FILE* destination,
                                    std::string_view destinationPath, const LineObserver& written) {
  std::string src(sourcePath), dst(destinationPath);
  Log("MacroReplace : Src(%s) -> Dist(%s)\n", src.c_str(), dst.c_str());
  CTextLineReader reader(source);
  std::string line;
  std::string block;
  block.reserve(kWriteBlock + 4096);
  auto writeBlock = [&] {
    const bool ok = std::fwrite(block.data(), 1, block.size(), destination) == block.size();
    block.clear();
    return ok;
  };
  std::int64_t offset = 0;
  std::int64_t growth = 0;  // bytes the expansions added to the copy so far (less what they removed)
  bool expanding = true;
  while (reader.ReadLine(line)) {
    // The check comes before a line is expanded, so the line that crosses the limit is still
    // expanded in full and copying as-is begins with the next one.
    if (expanding && growth > static_cast<std::int64_t>(kMaxCopyGrowthBytes)) {
      Log(SJIS("%s(%d) : マクロの展開が多すぎるため、これ以降の展開を打ち切りました。\n"), src.c_str(), reader.lineNumber());
      expanding = false;
    }
    bool replaced = false;
    if (expanding) {
      const std::size_t before = line.size();
      replaced = ExpandLine(line, sourcePath, reader.lineNumber());
      growth += static_cast<std::int64_t>(line.size()) - static_cast<std::int64_t>(before);
    }
    line.push_back('\n');
    // Only a replacement can put a line end inside a line read from the source.
    if (written && replaced) {
      ReportLines(line, offset, written);
    } else if (written) {
      std::string_view read(line.data(), line.size() - 1);
      // With the LF added, a CR at the end of the line forms a CR LF pair, which a reader drops
      // when the copy is read back.
      if (!read.empty() && read.back() == '\r') read.remove_suffix(1);
      written(read, offset);
    }
    offset += static_cast<std::int64_t>(line.size());
    block.append(line);
    // Blocks are written only between lines, so one can exceed the size by part of a line; the
    // extra 4096 bytes reserved usually absorb that without reallocation.
    if (block.size() >= kWriteBlock && !writeBlock()) {
      LogReadWriteFailure(dst);
      return -1;
    }
  }
  if (!block.empty() && !writeBlock()) {
    LogReadWriteFailure(dst);
    return -1;
  }
  // Everything read before the failure has been written by now, so the copy holds the script up to
  // that point.
  if (reader.failed()) {
    LogReadWriteFailure(src);
    return -1;
  }
  return 0;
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
