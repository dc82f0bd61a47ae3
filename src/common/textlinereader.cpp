// CTextLineReader: buffered line splitting with byte offsets and bounds.
#include "common/textlinereader.h"

#include <algorithm>
#include <cstring>

#include "common/log.h"
#include "common/sjis.h"

namespace {
// Splits a C stream into lines while tracking byte offsets. ReadLine consumes buffer_ between
// begin_ and end_ and calls Fill when that range is empty, so a line may span several blocks.
// position_ advances over cut bytes and line ends too, which keeps the offsets true to the file.
constexpr std::size_t kReadBlock = 65536;
}

CTextLineReader::CTextLineReader(std::FILE* file, Limits limits)
    : file_(file), buffer_(std::make_unique<char[]>(kReadBlock)), limits_(limits) {}

CTextLineReader::~CTextLineReader() = default;

// Overwrites the buffer, so call it only when begin_ equals end_. Once failed_ or stoppedAtBound_
// is set, it keeps returning false.
bool CTextLineReader::Fill() {
  if (failed_ || stoppedAtBound_) return false;
  begin_ = 0;
  std::size_t want = kReadBlock;
  if (limits_.maxFileBytes >= 0) {
    if (bytesRead_ >= limits_.maxFileBytes) {
      // Exactly at the bound: only a further byte makes the file too long.
      stoppedAtBound_ = std::fgetc(file_) != EOF;
      end_ = 0;
      return false;
    }
    // The last block shrinks to what the bound leaves, so bytesRead_ never passes maxFileBytes.
    want = static_cast<std::size_t>(std::min<std::int64_t>(static_cast<std::int64_t>(want), limits_.maxFileBytes - bytesRead_));
  }
  end_ = std::fread(buffer_.get(), 1, want, file_);
  bytesRead_ += static_cast<std::int64_t>(end_);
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
    // One byte more than the bound is kept for a while, so a CR before the LF still goes.
    const std::size_t keep = limits_.maxLineBytes == SIZE_MAX ? SIZE_MAX : limits_.maxLineBytes + 1;
    // With a bound of 65536, a line of 65536 bytes plus CR LF keeps 65537, loses the CR and passes
    // uncut.
    const std::size_t room = keep > line.size() ? keep - line.size() : 0;
    line.append(start, std::min(take, room));
    begin_ += take;
    position_ += static_cast<std::int64_t>(take);
    if (lf) {
      ++begin_;
      ++position_;
      if (!line.empty() && line.back() == '\r') line.pop_back();
      break;
    }
  }
  // After a final LF nothing more is read, so no extra empty line is reported.
  if (!any) return false;
  ++lineNumber_;
  if (line.size() > limits_.maxLineBytes) {
    line.resize(limits_.maxLineBytes);
    if (cutLines_++ == 0) firstCutLine_ = lineNumber_;
  }
  return true;
}

void CTextLineReader::LogBounds(std::string_view path) const {
  const std::string file(path);
  if (cutLines_ > 0) {
    Log(SJIS("ファイル'%s'の%d行目など%d行は%zuバイトを越えているため切り詰めました\n"), file.c_str(), firstCutLine_,
        cutLines_, limits_.maxLineBytes);
  }
  if (stoppedAtBound_) {
    Log(SJIS("ファイル'%s'は%lldバイトを越えているため、その先は読み込みません\n"), file.c_str(),
        static_cast<long long>(limits_.maxFileBytes));
  }
}
