// Line-by-line reading of a script file with the byte offset of every line, as text mode reads.
#pragma once

#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <string_view>

// Reads from the file's current position through its own 64 KiB buffer, so the file's position
// is undefined while a reader is in use; seek the file before other reads. A line ends at LF;
// the LF and one CR before it are removed (CR LF and LF alone both end a line). The last line
// needs no line end. Scripts are read as long as their lines are; files whose lines are all kept
// in memory (a track list, a comment file) are read with kListFile, so an endless one
// (/dev/zero, a FIFO) stops at a bound: longer lines are cut (the rest up to the line end is
// skipped) and reading ends after the file bound.
class CTextLineReader {
 public:
  struct Limits {
    std::size_t maxLineBytes;
    std::int64_t maxFileBytes;  // -1: none
  };
  static constexpr Limits kScript{SIZE_MAX, -1};
  static constexpr Limits kListFile{64 * 1024, 1 << 20};

  explicit CTextLineReader(std::FILE* file, Limits limits = kScript);
  ~CTextLineReader();
  CTextLineReader(const CTextLineReader&) = delete;
  CTextLineReader& operator=(const CTextLineReader&) = delete;

  // The next line into `line`; false at the end of the file (or on a read error, see failed()).
  bool ReadLine(std::string& line);
  // Offset, from the position the reader started at, of the first byte of the line last read.
  std::int64_t lineStart() const { return lineStart_; }
  // Offset just past the line last read and its line end (the start of the next line).
  std::int64_t position() const { return position_; }
  // Line number of the line last read, counted from 1.
  int lineNumber() const { return lineNumber_; }
  bool failed() const { return failed_; }
  // How many lines were cut at the line bound, and the number of the first.
  int cutLines() const { return cutLines_; }
  int firstCutLine() const { return firstCutLine_; }
  // The file held more than the file bound; what follows was not read.
  bool stoppedAtBound() const { return stoppedAtBound_; }
  // Logs the cut lines and a stop at the bound, naming the file; nothing when neither happened.
  void LogBounds(std::string_view path) const;

 private:
  bool Fill();

  std::FILE* file_;
  std::unique_ptr<char[]> buffer_;
  std::size_t begin_ = 0;
  std::size_t end_ = 0;
  Limits limits_;
  std::int64_t bytesRead_ = 0;
  std::int64_t lineStart_ = 0;
  std::int64_t position_ = 0;
  int lineNumber_ = 0;
  int cutLines_ = 0;
  int firstCutLine_ = 0;
  bool failed_ = false;
  bool stoppedAtBound_ = false;
};
