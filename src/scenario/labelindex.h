// The label index of the open scenario copy and jumps to its labels.
#pragma once

#include <cstdint>
#include <cstdio>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

struct LabelEntry {
  std::int32_t position = 0;  // byte offset in the copy of the name's first byte
  std::string name;           // upper case; may be empty (a ":" with no name before it)
};

// The processor's `labelIndex`. A label is a run of ASCII letters, digits, "_" and "-" just before
// the first ":" of a line that holds neither "&" nor "$"; trail bytes of double-byte characters
// never count as letters, and a byte after a lead byte is its trail whatever it is.
class CLabelIndex {
 public:
  // Rebuilds the index from the file's current position (normally its start) to its end and logs
  // each label. `path` is for the log. Positions are offsets from the start of the file, for
  // fseek(SEEK_SET); labels past 2 GiB are not indexed. The file's position afterwards is
  // undefined. Returns 0.
  int BuildLabelIndex(std::FILE* file, std::string_view path);
  // The same index of a copy held in memory, `base` its offset in the file, with no read of the
  // file: Clear(), then AddText, then LogIndex, which logs what BuildLabelIndex logs.
  void AddText(std::string_view text, std::int64_t base = 0);
  void LogIndex(std::string_view path) const;
  // The position of the first entry whose name equals `label` byte for byte.
  std::optional<std::int32_t> Find(std::string_view label) const;
  // Moves `scriptFile` to the first entry named `label` (which the caller has upper-cased), so
  // reading goes on with the label's first byte, and logs the jump: 0. -1: `label` is empty, not
  // in the index (logged "指定されたラベル '%s' は存在しません。") or the seek failed; the file's
  // position is then unchanged.
  int JumpToLabel(std::FILE* scriptFile, std::string_view label) const;

  void Clear() { entries_.clear(); }
  const std::vector<LabelEntry>& entries() const { return entries_; }

 private:
  // One line without its line end, holding a ":", `lineStart` its offset in the file.
  void AddLine(std::string_view line, std::int64_t lineStart);

  std::vector<LabelEntry> entries_;
};
