// CScriptCursor: the buffered reading position of the open script.
#include "scenario/scriptcursor.h"

#include <utility>

CScriptCursor::CScriptCursor() : buffer_(std::make_unique<unsigned char[]>(kBufferSize + 1)) {}

void CScriptCursor::Open(platform::FilePtr file) {
  file_ = std::move(file);
  next_ = end_ = 1;
  base_ = 0;
  atEnd_ = false;
}

bool CScriptCursor::Fill() {
  base_ += static_cast<std::int64_t>(end_ - 1);
  next_ = end_ = 1;
  if (!file_) return false;
  end_ += std::fread(buffer_.get() + 1, 1, kBufferSize, file_.get());
  atEnd_ = end_ == 1 && std::feof(file_.get());
  return end_ > 1;
}

bool CScriptCursor::Seek(std::int64_t offset) {
  // The file stands where the buffer ends; when it cannot move, buffer and position stay valid.
  if (!file_ || offset < 0 || fseeko(file_.get(), static_cast<off_t>(offset), SEEK_SET) != 0) return false;
  base_ = offset;
  next_ = end_ = 1;
  atEnd_ = false;
  return true;
}

void CScriptCursor::Resync() {
  const off_t at = file_ ? ftello(file_.get()) : -1;
  base_ = at < 0 ? 0 : at;
  next_ = end_ = 1;
  atEnd_ = false;
}
