// The archive stream encodings: writing into memory and bounds-checked reading.
#include "savedata/archive.h"

#include <string>

#include "scenario/namelist.h"

namespace {
// Turns numbers, strings and counts into little-endian bytes and back. The stream carries no field
// tags, so a reader must ask for the same types in the same order as they were written. Short
// lengths and counts take few bytes, and the values here are reserved to announce a wider form.
// The writer appends to a string in memory; the reader moves pos_ through a view and throws
// CArchiveError before touching bytes that are not there.
constexpr std::uint8_t kLongString = 0xFF;
constexpr std::uint16_t kWideMarker = 0xFFFE;
constexpr std::uint16_t kLongerString = 0xFFFF;
constexpr std::uint16_t kLongCount = 0xFFFF;

std::string At(std::size_t pos) { return " at offset " + std::to_string(pos); }
}  // namespace

void CArchiveWriter::WriteByte(std::uint8_t v) { data_.push_back(static_cast<char>(v)); }

void CArchiveWriter::WriteWord(std::uint16_t v) {
  // Low byte first: 0x1234 is stored as 34 12.
  WriteByte(static_cast<std::uint8_t>(v));
  WriteByte(static_cast<std::uint8_t>(v >> 8));
}

void CArchiveWriter::WriteUInt32(std::uint32_t v) {
  WriteWord(static_cast<std::uint16_t>(v));
  WriteWord(static_cast<std::uint16_t>(v >> 16));
}

void CArchiveWriter::WriteString(std::string_view s) {
  // Thrown before the first byte is written, so a refused string leaves the stream as it was.
  if (s.size() > UINT32_MAX) throw CArchiveError("string of " + std::to_string(s.size()) + " bytes is too long");
  // Length 254 is stored as FE, 300 as FF 2C 01, and 65534 as FF FF FF FE FF 00 00, because 0xFFFE
  // in the two-byte form would read as the wide-string marker.
  if (s.size() < kLongString) {
    WriteByte(static_cast<std::uint8_t>(s.size()));
  } else if (s.size() < kWideMarker) {
    WriteByte(kLongString);
    WriteWord(static_cast<std::uint16_t>(s.size()));
  } else {
    WriteByte(kLongString);
    WriteWord(kLongerString);
    WriteUInt32(static_cast<std::uint32_t>(s.size()));
  }
  WriteBytes(s);
}

void CArchiveWriter::WriteCount(std::size_t n) {
  if (n > UINT32_MAX) throw CArchiveError("count " + std::to_string(n) + " is too large");
  // Counts have no one-byte form and no wide marker, so 65534 still fits two bytes; 65535 becomes
  // FF FF FF FF 00 00.
  if (n < kLongCount) {
    WriteWord(static_cast<std::uint16_t>(n));
  } else {
    WriteWord(kLongCount);
    WriteUInt32(static_cast<std::uint32_t>(n));
  }
}

void CArchiveWriter::WriteStringList(const std::vector<std::string>& list) {
  WriteCount(list.size());
  for (const std::string& s : list) WriteString(s);
}

void CArchiveWriter::WriteNameList(const CNameList& list) {
  WriteInt32(list.bIgnoreCase ? 1 : 0);
  WriteStringList(list.names);
}

void CArchiveReader::Need(std::size_t n, const char* what) const {
  // Compared with what remains rather than as pos_ + n, which could wrap for a huge n.
  if (n > remaining()) {
    throw CArchiveError(std::string(what) + At(pos_) + " needs " + std::to_string(n) + " bytes, " +
                        std::to_string(remaining()) + " remain");
  }
}

std::uint8_t CArchiveReader::ReadByte() {
  Need(1, "byte");
  return static_cast<std::uint8_t>(data_[pos_++]);
}

std::uint16_t CArchiveReader::ReadWord() {
  // Asking for both bytes at once means a cut-off value throws with pos_ unmoved.
  Need(2, "16-bit value");
  std::uint16_t lo = ReadByte();
  return static_cast<std::uint16_t>(lo | ReadByte() << 8);
}

std::uint32_t CArchiveReader::ReadUInt32() {
  Need(4, "32-bit value");
  // The low half is read in a statement of its own, because C++ does not fix the order in which
  // two reads within one | expression would run.
  std::uint32_t lo = ReadWord();
  return lo | std::uint32_t{ReadWord()} << 16;
}

// The result points into the reader's data without a copy, so it is valid only as long as those
// bytes are.
std::string_view CArchiveReader::ReadBytes(std::size_t n) {
  Need(n, "block");
  std::string_view bytes = data_.substr(pos_, n);
  pos_ += n;
  return bytes;
}

std::string CArchiveReader::ReadString() {
  // Remembered so that errors name the offset where the string begins, not the one after its
  // length.
  const std::size_t start = pos_;
  std::size_t length = ReadByte();
  if (length == kLongString) {
    const std::uint16_t word = ReadWord();
    if (word == kWideMarker) throw CArchiveError("wide-character string" + At(start) + " is not supported");
    length = word == kLongerString ? ReadUInt32() : word;
  }
  if (length > remaining()) {
    throw CArchiveError("string" + At(start) + " of " + std::to_string(length) + " bytes runs past the end (" +
                        std::to_string(remaining()) + " remain)");
  }
  return std::string(ReadBytes(length));
}

std::size_t CArchiveReader::ReadCount(std::size_t minItemSize) {
  const std::size_t start = pos_;
  std::size_t n = ReadWord();
  if (n == kLongCount) n = ReadUInt32();
  // Dividing avoids the overflow that n * minItemSize could have. With 12 bytes left and items of
  // at least 5, 12 / 5 = 2, so a count of 3 is refused. A minItemSize of 0 turns the check off.
  if (minItemSize > 0 && n > remaining() / minItemSize) {
    throw CArchiveError("count" + At(start) + " of " + std::to_string(n) + " items runs past the end (" +
                        std::to_string(remaining()) + " bytes remain)");
  }
  return n;
}

std::vector<std::string> CArchiveReader::ReadStringList() {
  // Even an empty string takes its length byte, hence the minimum of 1. The list is allocated at
  // full size here, which that check keeps in proportion to the data.
  std::vector<std::string> list(ReadCount(1));
  for (std::string& s : list) s = ReadString();
  return list;
}

void CArchiveReader::ReadNameList(CNameList& list) {
  // Both parts are read before either is assigned, so a throw leaves `list` unchanged.
  const bool ignoreCase = ReadInt32() != 0;
  std::vector<std::string> names = ReadStringList();
  list.bIgnoreCase = ignoreCase;
  list.names = std::move(names);
}
