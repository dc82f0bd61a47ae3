// The archive stream of the user data files: little-endian values, counts and length-prefixed
// strings, written into memory and read back with every length checked against the data.
#pragma once

#include <cstddef>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

class CNameList;

// A stream that cannot be read: a string, count or value running past the end of the data, or
// the wide-string marker. what() says what was refused and at which offset.
class CArchiveError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

class CArchiveWriter {
 public:
  void WriteByte(std::uint8_t v);
  void WriteWord(std::uint16_t v);
  void WriteUInt32(std::uint32_t v);
  void WriteInt32(std::int32_t v) { WriteUInt32(static_cast<std::uint32_t>(v)); }
  void WriteBytes(std::string_view bytes) { data_.append(bytes); }
  // Length below 255: one byte; below 0xFFFE: 0xFF and two bytes; else 0xFF, 0xFFFF, four bytes.
  void WriteString(std::string_view s);
  // Below 0xFFFF: two bytes; else 0xFFFF and four bytes.
  void WriteCount(std::size_t n);
  void WriteStringList(const std::vector<std::string>& list);
  // 32-bit bIgnoreCase, then the names as a string list.
  void WriteNameList(const CNameList& list);

  const std::string& data() const { return data_; }
  std::string Take() { return std::move(data_); }

 private:
  std::string data_;
};

// Reads from bytes that outlive the reader. Every read throws CArchiveError instead of running
// past the end, so a damaged file can neither overrun nor make the reader allocate without bound.
class CArchiveReader {
 public:
  explicit CArchiveReader(std::string_view data) : data_(data) {}
  // The reader keeps a view: a temporary string would be gone before the first read.
  explicit CArchiveReader(std::string&&) = delete;

  std::uint8_t ReadByte();
  std::uint16_t ReadWord();
  std::uint32_t ReadUInt32();
  std::int32_t ReadInt32() { return static_cast<std::int32_t>(ReadUInt32()); }
  std::string_view ReadBytes(std::size_t n);
  std::string ReadString();
  // `minItemSize` is the fewest bytes one counted item can take; a count whose items could not
  // fit in what remains is refused before anything is allocated for them.
  std::size_t ReadCount(std::size_t minItemSize = 1);
  std::vector<std::string> ReadStringList();
  // Replaces the list's flag and names.
  void ReadNameList(CNameList& list);

  std::size_t position() const { return pos_; }
  std::size_t remaining() const { return data_.size() - pos_; }
  bool AtEnd() const { return pos_ == data_.size(); }

 private:
  // Throws unless n more bytes are there; `what` names the item for the message.
  void Need(std::size_t n, const char* what) const;

  std::string_view data_;
  std::size_t pos_ = 0;
};
