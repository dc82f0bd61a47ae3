// CTextLineReader: buffered line splitting with byte offsets.
#include "common/textlinereader.h"

#include <cstring>

namespace {
constexpr std::size_t kReadBlock = 65536;
}

CTextLineReader::CTextLineReader(std::FILE* file) : file_(file), buffer_(std::make_unique<char[]>(kReadBlock)) {}

CTextLineReader::~CTextLineReader() = default;

bool CTextLineReader::Fill() {
  if (failed_) return false;
  begin_ = 0;
  end_ = std::fread(buffer_.get(), 1, kReadBlock, file_);
  if (end_ == 0 && std::ferror(file_)) failed_ = true;
  return end_ > 0;
}

bool CTextLineReader::ReadLine(std::string& line) {
  line.clear();
  lineStart_ = position_;
  bool any = false;
  for (;;) {
    if (begin_ == end_ && !Fill()) break;
    any = true;
    const char* start = buffer_.get() + begin_;
    std::size_t available = end_ - begin_;
    const void* lf = std::memchr(start, '\n', available);
    std::size_t take = lf ? static_cast<std::size_t>(static_cast<const char*>(lf) - start) : available;
    line.append(start, take);
    begin_ += take;
    position_ += static_cast<std::int64_t>(take);
    if (lf) {
      ++begin_;
      ++position_;
      if (!line.empty() && line.back() == '\r') line.pop_back();
      break;
    }
  }
  if (!any) return false;
  ++lineNumber_;
  return true;
}
