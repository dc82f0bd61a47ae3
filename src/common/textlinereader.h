// Line-by-line reading of a script file with the byte offset of every line, as text mode reads.
#pragma once

#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>

// Reads from the file's current position through its own 64 KiB buffer, so the file's position
// is undefined while a reader is in use; seek the file before other reads. A line ends at LF;
// the LF and one CR before it are removed (CR LF and LF alone both end a line). The last line
// needs no line end. Lines are as long as the file makes them; nothing is cut.
class CTextLineReader {
 public:
  explicit CTextLineReader(std::FILE* file);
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

 private:
  bool Fill();

  std::FILE* file_;
  std::unique_ptr<char[]> buffer_;
  std::size_t begin_ = 0;
  std::size_t end_ = 0;
  std::int64_t lineStart_ = 0;
  std::int64_t position_ = 0;
  int lineNumber_ = 0;
  bool failed_ = false;
};
