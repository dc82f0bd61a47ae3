// The reading position in the open script: a file read through a large buffer of its own, a byte
// at a time or a buffered run at a time.
#pragma once

#include <cstdint>
#include <cstdio>
#include <memory>
#include <string_view>

#include "platform/filesystem.h"

class CScriptCursor {
 public:
  static constexpr std::size_t kBufferSize = 64 * 1024;

  CScriptCursor();
  // Reads `file` from its start; an empty pointer closes.
  void Open(platform::FilePtr file);
  void Close() { Open(nullptr); }
  bool isOpen() const { return file_ != nullptr; }
  std::FILE* file() const { return file_.get(); }

  // The next byte, or EOF at the end of the file or on a read error.
  int Get() {
    if (next_ == end_ && !Fill()) return EOF;
    return buffer_[next_++];
  }
  // Puts `c` back in front of the position, as ungetc does: normally the byte Get has just
  // returned. One byte fits in front even of a buffer not yet read from.
  void Unget(int c) {
    if (next_ > 0) buffer_[--next_] = static_cast<unsigned char>(c);
  }
  // The bytes already read ahead of the position; Skip(n) moves past n of them.
  std::string_view Buffered() const {
    return {reinterpret_cast<const char*>(buffer_.get()) + next_, end_ - next_};
  }
  void Skip(std::size_t n) { next_ += n; }

  std::int64_t Tell() const { return base_ + static_cast<std::int64_t>(next_) - 1; }
  // Moves to an offset from the start of the file; false (the position unchanged) when the file
  // cannot be moved there.
  bool Seek(std::int64_t offset);
  // Goes on from wherever the file itself was moved to (a seek made by someone else).
  void Resync();
  // The last Get met the end of the file (not a read error).
  bool atEnd() const { return atEnd_; }

 private:
  bool Fill();

  platform::FilePtr file_;
  // The bytes read are buffer_[1] to buffer_[end_ - 1]; buffer_[0] is room for a byte put back.
  std::unique_ptr<unsigned char[]> buffer_;
  std::size_t next_ = 1;
  std::size_t end_ = 1;
  std::int64_t base_ = 0;  // the file offset of buffer_[1]
  bool atEnd_ = false;
};
