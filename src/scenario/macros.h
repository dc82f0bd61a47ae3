// Macro and alias definitions: the macro file loader, the expansion pass into a scenario's copy
// and alias look-ups.
#pragma once

#include <array>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "scenario/aliastable.h"
#include "scenario/nameindex.h"
#include "scenario/tempfiles.h"

// One rejected line of a macro file.
struct MacroError {
  std::string file;  // the path read (the temporary copy for a container)
  int line = 0;      // counted from 1
  std::string message;
};

// The processor's `macroTable`, `aliasTable` and `macroErrors`. Names and texts are stored upper
// case (the loader upper-cases each line); the first definition of a name wins.
class CMacroDefinitions : public CAliasTable {
 public:
  using Pair = std::pair<std::string, std::string>;  // (name, replacement or value)

  // Bounds of one line's expansion, so that a macro that refers to itself ends: at most this many
  // replacements, and the line grows by at most this many bytes. Reaching either leaves the rest
  // of the line unexpanded and logs "%s(%d) : マクロの展開が多すぎるため、この行の展開を打ち切りました。".
  static constexpr int kMaxReplacementsPerLine = 256;
  static constexpr std::size_t kMaxLineGrowthBytes = 256 * 1024;
  // Once the expansions have added more than this to a whole copy, the lines after it are copied
  // as they stand and "%s(%d) : マクロの展開が多すぎるため、これ以降の展開を打ち切りました。" is logged
  // once, so a small script cannot fill the disk with its copy.
  static constexpr std::size_t kMaxCopyGrowthBytes = 16u << 20;

  // `names` are the configured Name1..Name9 that "$1".."$9" stand for (entry 0 is empty); they
  // outlive this object.
  explicit CMacroDefinitions(const std::array<std::string, 10>& names) : names_(&names) {}

  // Loads a macro file (plain text, or a container when its extension is ".OLS"; a missing file
  // is also tried as StripExtension(path) + ".OLS"). 0: no path. -1: missing or unreadable (the
  // tables keep their contents when the failure comes before they are emptied). -2: a ".OLS"
  // without the magic (tables unchanged). Otherwise the number of records now in errors(),
  // which add up over loads. Inflated copies go to the temporary file "orvex_mc" in `tempFiles`.
  int LoadMacroFile(std::string_view path, CTempFileList& tempFiles);

  // Copies the script `source` into `copy` line by line with "$name" references replaced: "$" +
  // one digit by names[digit], other names by macros. Lines end in LF (a CR before an LF goes).
  // An undefined name is logged with `sourcePath` and the line number and the rest of that line
  // stays as it is. A "$" followed by no name byte stays and is skipped. The copy goes to
  // `destination` (when given) in large blocks as it grows; some of it may still sit in the
  // destination's stdio buffer on return. 0, or -1 when writing failed (logged
  // "ファイル'%s'の読み書きに失敗しました" with `destinationPath`): the destination then holds less
  // than `copy`, which stops at the block that failed.
  int ExpandMacros(std::string_view source, std::string_view sourcePath, std::FILE* destination,
                   std::string_view destinationPath, std::string& copy);

  // The value of the alias with exactly this name, or the name itself (one level only).
  std::string ResolveAlias(std::string_view name) const override;
  // The replacement text of the macro with exactly this name, or nullptr.
  const std::string* FindMacro(std::string_view name) const;
  // The line of the macro file that defined macros()[i] or aliases()[i], counted from 1.
  int macroLine(std::size_t i) const { return macroLines_[i]; }
  int aliasLine(std::size_t i) const { return aliasLines_[i]; }

  // Formats the message (cut at 1023 bytes) and appends a record.
  void RecordMacroError(std::string_view file, int line, const char* format, ...) __attribute__((format(printf, 4, 5)));

  // Empties the macros, the aliases and the error records (ResetStory).
  void Clear();
  // Empties the error records only (the developer command that reloads the macro file).
  void ClearErrors() { errors_.clear(); }

  const std::vector<Pair>& macros() const { return macros_; }
  const std::vector<Pair>& aliases() const { return aliases_; }
  const std::vector<MacroError>& errors() const { return errors_; }

 private:
  const std::array<std::string, 10>* names_;

  void ParseLine(std::string& line, std::string_view path, int lineNumber);
  // The expansion of one line (`sourcePath` and `lineNumber`, asked only when a line is logged,
  // are for the log lines). Whether anything was replaced.
  bool ExpandLine(std::string& line, std::string_view sourcePath, const std::function<int()>& lineNumber) const;
  static const std::string* Find(const std::vector<Pair>& list, const NameIndex& index, std::string_view name);
  static void Add(std::vector<Pair>& list, NameIndex& index, std::vector<int>& lines, std::string name,
                  std::string value, int line);

  std::vector<Pair> macros_;
  std::vector<Pair> aliases_;
  NameIndex macroIndex_;
  NameIndex aliasIndex_;
  std::vector<int> macroLines_;
  std::vector<int> aliasLines_;
  std::vector<MacroError> errors_;
};
